/*
 * Test helpers: a temporary folder that removes itself, ZIP archives built in memory, whole-file
 * reading and writing, sorted folder listings, a loopback page server and a libcurl GET. makeZip
 * writes the archive into its own TempDir and reads it back with readText before that folder is
 * removed. httpGet passes each body chunk to appendBody and each response header line to
 * collectHeader through libcurl callbacks, so one HttpAnswer collects status, body and two
 * headers. PageServer runs its listening loop on a thread of its own; the constructor returns only
 * once that loop runs, and the destructor stops and joins it.
 */
#include "support/test_support.h"

#include <curl/curl.h>
#include <httplib.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kv::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // mkdtemp replaces the trailing six X in place, so the pattern string is also the buffer that
  // receives the folder's name.
  std::string pattern = (fs::temp_directory_path() / "kv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, error);
}

std::string makeZip(const std::vector<ZipEntry>& entries, bool store) {
  TempDir folder;
  const fs::path file = folder.path() / "bundle.zip";
  int error = 0;
  // ZIP_TRUNCATE makes the archive start empty even if the file already exists.
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const ZipEntry& entry : entries) {
    zip_int64_t index = 0;
    if (entry.name.ends_with("/")) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // Flag 0 tells libzip not to free the buffer, and libzip reads it only at zip_close, so
      // every entry's content must live until then; the caller's vector does.
      zip_source_t* source =
          zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      // On success the archive owns the source, so it is freed here only when adding failed.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw std::runtime_error("zip add failed: " + entry.name);
    // Compression is set per entry by its index; with ZIP_CM_STORE the archive grows byte for byte
    // with the content.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  // The archive is read into a string before `folder` goes out of scope and deletes the file.
  return readText(file);
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  // A file that cannot be opened gives an empty string instead of an exception.
  content << in.rdbuf();
  return content.str();
}

void writeText(const fs::path& file, const std::string& text) {
  // Parent folders are created first, so a test can write a nested path into a folder that does
  // not exist yet.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> listNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads end the loop quietly, so a missing folder lists as empty. Files and
  // folders are both listed, by name only.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  // libcurl treats any return other than size * count as a failed write and aborts the transfer.
  return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* target) {
  auto& answer = *static_cast<HttpAnswer*>(target);
  const std::string line(data, size * count);
  // The status line and the blank line that ends the headers have no colon and are skipped.
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // "Cache-Control:  no-store\r\n" gives the value "no-store": leading spaces and the trailing
    // CR and LF are cut.
    value.erase(value.find_last_not_of("\r\n") + 1);
    // A repeated header shows as a list, so a doubled header fails an exact comparison.
    if (name == "cache-control") {
      answer.cacheControl += (answer.cacheControl.empty() ? "" : ", ") + value;
    }
    if (name == "content-type") answer.contentType = value;
  }
  return size * count;
}

}  // namespace

PageServer::PageServer(std::map<std::string, std::string> pages)
    : pages_(std::move(pages)), server_(std::make_unique<httplib::Server>()) {
  server_->Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
    const auto page = pages_.find(request.path);
    // Paths are matched exactly, with no normalisation, so anything not in the map answers 404.
    if (page == pages_.end()) {
      response.status = 404;
      return;
    }
    if (page->second.starts_with("redirect:")) {
      // "redirect:" is 9 characters long; what follows it is the redirect target.
      response.set_redirect(page->second.substr(9));
      return;
    }
    response.set_content(page->second, "text/html; charset=utf-8");
  });
  // Port 0 lets the system pick a free port; origin() reports it.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop() before the loop has started would be missed and the join would never return.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
  server_->stop();
  thread_.join();
}

std::string PageServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

HttpAnswer httpGet(const std::string& url, const std::vector<std::string>& headers) {
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  curl_slist* headerList = nullptr;
  for (const std::string& header : headers)
    headerList = curl_slist_append(headerList, header.c_str());
  // A null list when `headers` is empty leaves curl's own headers unchanged.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
  // "*" bypasses every proxy from the environment, so loopback requests go direct.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Keeps "../" and "./" segments, so tests can send paths that try to climb out of a folder.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
  // On any failure, a timeout included, status stays 0; the body may still hold whatever arrived
  // before the failure.
  if (curl_easy_perform(curl) == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = static_cast<int>(status);
  }
  curl_easy_cleanup(curl);
  // The handle refers to the header list until curl_easy_cleanup, so the list is freed after it.
  curl_slist_free_all(headerList);
  return answer;
}

}  // namespace kv::test
