/*
 * Wraps an in-memory ZIP with libzip and reads single files under a fixed root folder. One mutex
 * serialises every use of the shared handle.
 */
#include "src/embedded_tree.h"

#include <zip.h>

namespace kv {

std::unique_ptr<EmbeddedTree> EmbeddedTree::open(std::span<const std::byte> archive,
                                                 std::string root) {
  zip_error_t error;
  zip_error_init(&error);
  // With freep 0, libzip does not take ownership of the bytes, so the archive memory must outlive
  // the tree.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (source == nullptr) {
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* handle = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (handle == nullptr) {
    // When opening fails the archive has not taken over the source, so it is freed here.
    zip_source_free(source);
    return nullptr;
  }
  return std::unique_ptr<EmbeddedTree>(new EmbeddedTree(handle, std::move(root)));
}

EmbeddedTree::EmbeddedTree(zip_t* archive, std::string root)
    : archive_(archive), root_(std::move(root)) {}

EmbeddedTree::~EmbeddedTree() { zip_discard(archive_); }

std::optional<std::string> EmbeddedTree::read(const std::string& relativePath) const {
  if (relativePath.empty() || relativePath.back() == '/') return std::nullopt;
  const std::string name = root_ + relativePath;
  std::lock_guard lock(mutex_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // An entry whose size is unknown cannot fill a sized buffer, so it counts as missing.
  if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
  if (file == nullptr) return std::nullopt;
  std::string content(stat.size, '\0');
  const zip_int64_t got = zip_fread(file, content.data(), stat.size);
  zip_fclose(file);
  // A short or failed read gives nothing rather than partial content.
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return std::nullopt;
  return content;
}

}  // namespace kv
