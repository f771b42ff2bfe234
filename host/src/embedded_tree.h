#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

struct zip;

namespace kv {

// Read-only view of a ZIP archive in memory, rooted at a folder inside it ("web/").
class EmbeddedTree {
 public:
  // Returns null when the bytes are not a readable ZIP.
  static std::unique_ptr<EmbeddedTree> open(std::span<const std::byte> archive, std::string root);
  ~EmbeddedTree();
  EmbeddedTree(const EmbeddedTree&) = delete;
  EmbeddedTree& operator=(const EmbeddedTree&) = delete;

  // Relative path without a leading slash ("index.html", "ocr/x.js"). Null when missing or
  // when the path names a folder.
  std::optional<std::string> read(const std::string& relativePath) const;

 private:
  EmbeddedTree(struct zip* archive, std::string root);
  struct zip* archive_;
  std::string root_;
  mutable std::mutex mutex_;  // libzip handles are not safe for concurrent reads
};

}  // namespace kv
