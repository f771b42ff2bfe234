#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kv::test {

// A folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// ZIP archive bytes holding the given entries (name -> content).
std::string makeZip(const std::map<std::string, std::string>& entries);

void writeFile(const std::filesystem::path& file, const std::string& content);

struct HttpAnswer {
  int status = 0;  // 0 when the request failed
  std::string body;
  std::string cacheControl;
  std::string contentType;
};

HttpAnswer httpGet(const std::string& url);

}  // namespace kv::test
