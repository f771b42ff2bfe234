#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace kv::test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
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

struct ZipEntry {
  std::string name;     // a name ending in "/" is a folder
  std::string content;  // ignored for folders
};

// A ZIP archive of the entries, in order; stored entries when `store` is set (their size in the
// archive is then predictable), deflated otherwise.
std::string makeZip(const std::vector<ZipEntry>& entries, bool store = false);

std::string readText(const std::filesystem::path& file);
void writeText(const std::filesystem::path& file, const std::string& text);

// Names in a folder, sorted.
std::vector<std::string> listNames(const std::filesystem::path& folder);

struct HttpAnswer {
  int status = 0;  // 0 when the request failed
  std::string body;
  std::string cacheControl;
  std::string contentType;
};

// Serves a fixed set of pages (path -> HTML, or "redirect:" + address) on a random loopback
// port, until destroyed.
class PageServer {
 public:
  explicit PageServer(std::map<std::string, std::string> pages);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  std::string origin() const;

 private:
  std::map<std::string, std::string> pages_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// GET with the path sent as written (no dot-segment folding), 5 s limit. `headers` ("Name: value")
// are added to, or replace, curl's own.
HttpAnswer httpGet(const std::string& url, const std::vector<std::string>& headers = {});

}  // namespace kv::test
