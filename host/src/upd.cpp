#include "src/upd.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kv::upd {

namespace fs = std::filesystem;

std::mutex& lock() {
  static std::mutex updaterLock;
  return updaterLock;
}

long long parseVersionCode(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

std::optional<ActiveRecord> ReadActive(const fs::path& updateDir) {
  std::ifstream in(updateDir / "active.json", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  ActiveRecord record;
  try {
    record.vc = json.value("vc", 0LL);
    record.ver = json.value("ver", std::string());
    record.tries = json.value("tries", 0);
    record.ok = json.value("ok", false);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a field of the wrong type makes the record unreadable
  }
  if (record.vc <= 0) return std::nullopt;
  return record;
}

fs::path ActiveDir(const fs::path& updateDir, long long embeddedCode) {
  try {
    std::lock_guard guard(lock());
    const auto record = ReadActive(updateDir);
    if (!record || record->vc <= embeddedCode) return {};
    const fs::path tree = updateDir / std::to_string(record->vc);
    std::error_code error;
    if (fs::is_regular_file(tree / "index.html", error)) return tree;
  } catch (const std::exception&) {
    // A record of the wrong shape (for example a text "vc") means no record.
  }
  return {};
}

}  // namespace kv::upd
