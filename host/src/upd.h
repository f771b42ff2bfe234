#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

// The bundle updater: installed web trees live in numbered folders of the update folder, and
// "active.json" there names the one to serve.
namespace kv::upd {

struct ActiveRecord {
  long long vc = 0;
  std::string ver;
  int tries = 0;
  bool ok = false;
};

// Guards "active.json" and the activation of an installed tree.
std::mutex& lock();

// Reads "active.json" of the update folder. Missing file, unreadable JSON or vc <= 0 all mean
// no record. Callers hold lock().
std::optional<ActiveRecord> ReadActive(const std::filesystem::path& updateDir);

// The installed tree to serve, or the empty path for the embedded tree: the record's vc must be
// greater than the embedded code and its folder must hold a regular "index.html".
std::filesystem::path ActiveDir(const std::filesystem::path& updateDir, long long embeddedCode);

// Integer value of a version-code text with a decimal scan; 0 when it does not start with a digit.
long long parseVersionCode(std::string_view text);

}  // namespace kv::upd
