/*
 * Lets a later copy of the program hand its window request to the copy already serving. start()
 * binds a one-thread loopback HTTP listener on a port the system picks, then writes that port and
 * a random key to an owner-only file. askForWindow() reads the file and POSTs the key back. The
 * listener answers 204 and calls openWindow_ only when the Host header names its own loopback
 * address and port and the key header matches. stop() ends the loop, joins the thread and removes
 * the file only while it still holds this copy's content.
 */
#include "src/window_requests.h"

#include <curl/curl.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "src/owner_files.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyHeader = "X-Kelvora-Key";
constexpr const char* kPath = "/window";
constexpr std::size_t kKeyBytes = 32;

// Turns 32 random bytes into 64 lowercase hex digits, high nibble first, so byte 0xA7 gives "a7".
// Returns the empty text when RAND_bytes fails, and start() then refuses to listen.
std::string newKey() {
  std::array<unsigned char, kKeyBytes> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (const unsigned char byte : bytes) {
    key.push_back(kHex[byte >> 4]);
    key.push_back(kHex[byte & 0xF]);
  }
  return key;
}

// Compared in constant time, so the answer's timing tells nothing about the key.
bool sameKey(const std::string& given, const std::string& key) {
  // The size test comes first because CRYPTO_memcmp reads key.size() bytes from both texts. An
  // empty stored key matches nothing, not even an empty header.
  return !key.empty() && given.size() == key.size() &&
         CRYPTO_memcmp(given.data(), key.data(), key.size()) == 0;
}

// Returns the empty text when the file cannot be opened. askForWindow's parse rejects that text,
// and stop() compares it against content_.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The key is drawn once, here; each start() on this object publishes the same key.
WindowRequests::WindowRequests(std::function<void()> openWindow)
    : openWindow_(std::move(openWindow)), key_(newKey()) {}

WindowRequests::~WindowRequests() { stop(); }

bool WindowRequests::start(const fs::path& file) {
  // A second start() while a server exists returns false and leaves the running listener alone.
  if (key_.empty() || server_) return false;
  server_ = std::make_unique<httplib::Server>();
  // A single worker serves requests one at a time. The two-second timeouts and the 1024-byte
  // payload limit keep a stalled or bulky client from holding it long.
  server_->new_task_queue = [] { return new httplib::ThreadPool(1); };
  server_->set_read_timeout(2, 0);
  server_->set_write_timeout(2, 0);
  server_->set_payload_max_length(1024);
  server_->Post(kPath, [this](const httplib::Request& request, httplib::Response& response) {
    const std::string host = "127.0.0.1:" + std::to_string(request.local_port);
    if (request.get_header_value("Host") != host ||
        !sameKey(request.get_header_value(kKeyHeader), key_)) {
      response.status = 403;
      return;
    }
    openWindow_();
    response.status = 204;
  });
  // A result of zero or less means binding failed. The server is dropped, so a later start() on
  // this object may try again.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) {
    server_.reset();
    return false;
  }
  // The thread captures this, so it must be joined before the object goes away; the destructor's
  // stop() does that.
  thread_ = std::thread([this] {
    try {
      server_->listen_after_bind();
    } catch (...) {
      // A listener that fails only means later copies open their own window.
    }
  });
  // stop() only ends a server whose loop runs; wait for it, so stopping is certain.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  content_ = nlohmann::json{{"key", key_}, {"port", port}}.dump();
  // Write-then-rename means a reading copy never parses half an object. If this fails, start()
  // returns false but the listener keeps running; file_ stays empty, so stop() ends the listener
  // and removes no file.
  const fs::path temporary = fs::path(file).concat(".tmp");
  std::error_code error;
  if (!makeOwnerDirs(file.parent_path()) || !writeOwnerOnly(temporary, content_)) return false;
  fs::rename(temporary, file, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  file_ = file;
  return true;
}

void WindowRequests::stop() {
  // The server is stopped before the join, because listen_after_bind only returns once the loop
  // ends.
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  // A later copy may have replaced the file with its own port and key. Matching content_ keeps
  // this copy from deleting that one.
  if (!file_.empty() && readAll(file_) == content_) {
    std::error_code error;
    fs::remove(file_, error);  // a later copy that serves meanwhile keeps its own
  }
  file_.clear();
}

bool askForWindow(const fs::path& file) {
  // With exceptions off, bad JSON, or the empty text of an unreadable file, parses to a discarded
  // value, which is_object rejects.
  const nlohmann::json request = nlohmann::json::parse(readAll(file), nullptr, false);
  if (!request.is_object()) return false;
  const auto port = request.find("port");
  const auto key = request.find("key");
  if (port == request.end() || !port->is_number_integer() || key == request.end() ||
      !key->is_string()) {
    return false;
  }
  const long long number = port->get<long long>();
  if (number <= 0 || number > 65535) return false;
  const std::string url = "http://127.0.0.1:" + std::to_string(number) + kPath;
  const std::string header = std::string(kKeyHeader) + ": " + key->get<std::string>();
  // A CR or LF in the key would add lines of its own to the request, so such a file is refused.
  if (header.find_first_of("\r\n") != std::string::npos) return false;

  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  curl_slist* headers = curl_slist_append(nullptr, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Plain HTTP only, with no proxy, no signals and three seconds in all, so a hung serving copy
  // makes this return false quickly.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 3000L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // An empty body of declared size 0 is what makes curl send a POST.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Only 204 counts; a 403 for a wrong key or Host, or a transport failure, gives false.
  return result == CURLE_OK && status == 204;
}

}  // namespace kv
