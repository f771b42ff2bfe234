/*
 * Relays the page's requests to Google's OAuth, Drive and Gemini services and answers each with a
 * compact JSON text. driveBinding turns each page call into a startDriveOp task; the task runs
 * driveOp, which decodes the argument and, under one process-wide lock, lets runLocked choose the
 * operation. Drive operations trade the stored refresh token for an access token, look up the
 * single sync file in the app-data folder, then read or write it. Sign-in runs a loopback
 * listener, opens the system browser with a PKCE challenge and stores the refresh token it
 * receives. Every network call goes through httpCall, which honours the stop token so that a
 * closing host abandons transfers.
 */
#include "src/relay.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system_browser.h"

namespace kv::relay {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kTokenFile = "drive-token.json";
constexpr const char* kSyncFile = "kelvora-sync.json";
// The drive.appdata scope reaches only the app's hidden folder. "openid email" makes the token
// reply carry the id_token that emailFromIDToken reads.
constexpr const char* kScopes = "openid email https://www.googleapis.com/auth/drive.appdata";
constexpr const char* kJsonType = "application/json; charset=UTF-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// The token endpoint refused without saying why.
constexpr const char* kNoErrorField = "token_error";

// Serialises every Google request and every touch of the token file.
std::mutex& relayLock() {
  // A function-local static is built on first use, and that construction is thread-safe.
  static std::mutex lock;
  return lock;
}

// ---- Replies ----

// Object keys come out in alphabetical order (nlohmann's default map). Bodies relayed from
// the network may hold broken UTF-8; replacing it keeps the reply a valid document.
std::string reply(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// For example, jerr("listen") yields {"err":"listen","ok":false}.
std::string jerr(const std::string& code) { return reply({{"err", code}, {"ok", false}}); }

// ---- Encodings ----

std::string randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // RAND_bytes returns 1 on success. The exception thrown here reaches driveOp's catch and becomes
  // "internal".
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("random source failed");
  }
  return bytes;
}

constexpr std::string_view kBase64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Packs 6 bits per character and emits a byte whenever 8 are pending; leftover bits at the end are
// dropped. Example: "TWE" gives T=19, W=22, E=4; after W, 12 bits are pending, so (1238>>4)&0xFF =
// 77 'M' is emitted; after E, (79236>>2)&0xFF = 97 'a' is emitted. The result is "Ma". The buffer
// wraps as an unsigned value, and only its low bits are read.
std::optional<std::string> base64UrlDecode(std::string_view text) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  unsigned int buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const auto index = kBase64UrlAlphabet.find(c);
    if (index == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned int>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

// Example: "a b/" becomes "a+b%2F" with spaceAsPlus and "a%20b%2F" without it. Drive ids use the
// false form because they go into a path.
std::string percentEscape(const std::string& text, bool spaceAsPlus) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ' && spaceAsPlus) {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

// Form encoding with the parameters sorted by name (std::map order).
std::string formEncode(const std::map<std::string, std::string>& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out.push_back('&');
    out += percentEscape(name, true) + "=" + percentEscape(value, true);
  }
  return out;
}

bool sameSecret(const std::string& a, const std::string& b) {
  // CRYPTO_memcmp takes the same time whichever byte differs. Unequal sizes return false before
  // any bytes are compared.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// ---- HTTP client ----

struct HttpReply {
  long status = 0;
  std::string body;
  std::string error;  // transport failure, in the network library's words
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;
  std::optional<std::string> body;
  std::chrono::milliseconds limit{30'000};
  // Not owned; the token must outlive the call.
  const StopToken* stop = nullptr;  // ends the transfer when set
};

HttpReply failedCall(std::string error) {
  HttpReply reply;
  reply.error = std::move(error);
  return reply;
}

// Returning less than size*count tells curl to end the transfer with an error.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* target) {
  try {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // makes the transfer fail instead of throwing through the C library
  }
}

// curl asks this during the transfer, connecting included; non-zero abandons it.
int stopTransfer(void* stop, curl_off_t /*downTotal*/, curl_off_t /*down*/, curl_off_t /*upTotal*/,
                 curl_off_t /*up*/) {
  return static_cast<const StopToken*>(stop)->stopped() ? 1 : 0;
}

HttpReply httpCall(const HttpRequest& request) {
  // An already stopped token ends the call before any curl setup, with the same "cancelled" text
  // as an aborted transfer.
  if (request.stop != nullptr && request.stop->stopped()) return failedCall("cancelled");
  static std::once_flag curlReady;
  // curl_global_init is not thread-safe, so call_once runs it exactly once for the process.
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  for (const std::string& header : request.headers) {
    // A line break in a value would smuggle extra header lines into the request.
    if (header.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      return failedCall("bad header value");
    }
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return failedCall("curl_easy_init failed");
  curl_slist* headerList = nullptr;
  for (const std::string& header : request.headers) {
    headerList = curl_slist_append(headerList, header.c_str());
  }
  // An empty "Expect:" header stops curl from sending Expect: 100-continue and then waiting for
  // the server's go-ahead before a large body.
  headerList = curl_slist_append(headerList, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList,
                                                                      curl_slist_free_all);
  HttpReply reply;
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  // Only http and https URLs are accepted, whatever the endpoint strings hold.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without NOSIGNAL, curl may use signals for timeouts, which is not allowed in multithreaded
  // use.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Loopback endpoints (see isAllowedBase) go direct even when the environment sets a proxy.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost");
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limit.count()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
  if (request.stop != nullptr) {
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, stopTransfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, request.stop);
    // The transfer-info callback runs only when progress reporting is switched on.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  }
  // POSTFIELDS makes curl send a POST. CUSTOMREQUEST swaps only the verb, so a PATCH keeps the
  // body.
  if (request.method == "GET") {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST") {
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // curl reads the body during the transfer, so it must be the request's own text.
    static const std::string kNoBody;
    // The static empty string keeps a valid pointer for a method with no body.
    const std::string& body = request.body ? *request.body : kNoBody;
    // The size is given explicitly, so curl never applies strlen and a body containing NUL bytes
    // goes out whole.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  }
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    // A partial body is discarded so that callers see only the error.
    reply.error = code == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : curl_easy_strerror(code);
    reply.body.clear();
    return reply;
  }
  // The status is read only after a completed transfer. HTTP error statuses are not transport
  // errors, so callers check status themselves.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  return reply;
}

std::string bearer(const std::string& token) { return "Authorization: Bearer " + token; }

// ---- Token store ----

struct StoredToken {
  std::string refresh;
  std::string email;
};

fs::path tokPath(const RelayConfig& config) { return config.dataDir / kTokenFile; }

// Returns "" for a non-object, a missing key or a non-string value. A failed parse without
// exceptions yields a discarded value, which is not an object and so also gives "".
std::string textField(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

StoredToken loadTok(const RelayConfig& config) {
  // A missing or unreadable file reads as signed out: both fields are empty.
  std::FILE* file = std::fopen(tokPath(config).c_str(), "rb");
  if (file == nullptr) return {};
  std::string content;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    content.append(chunk.data(), got);
  }
  std::fclose(file);
  const json stored = json::parse(content, nullptr, false);
  return {textField(stored, "refresh"), textField(stored, "email")};
}

// Written owner-only to a temporary file and renamed over the old one, so a crash never leaves
// half a token behind. Returns false when the file could not be written.
bool saveTok(const RelayConfig& config, const StoredToken& token) {
  std::error_code error;
  // Makes the parents with default modes and the data folder itself with 0700. Failures are
  // ignored here; open below reports them.
  if (!config.dataDir.empty() && !fs::is_directory(config.dataDir, error)) {
    if (config.dataDir.has_parent_path()) {
      fs::create_directories(config.dataDir.parent_path(), error);
    }
    ::mkdir(config.dataDir.c_str(), 0700);
  }
  const fs::path target = tokPath(config);
  // One fixed temporary name is enough because relayLock keeps token writers in this process one
  // at a time.
  const fs::path temporary = fs::path(target).concat(".tmp");
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string content = reply({{"email", token.email}, {"refresh", token.refresh}});
  // fchmod also covers a leftover temporary file, which open's mode would not change.
  bool written = ::fchmod(fd, 0600) == 0;
  std::size_t offset = 0;
  while (written && offset < content.size()) {
    const ssize_t n = ::write(fd, content.data() + offset, content.size() - offset);
    if (n <= 0) {
      written = false;
    } else {
      offset += static_cast<std::size_t>(n);
    }
  }
  written = written && ::fsync(fd) == 0;
  // close runs even after a failed write, so the descriptor is always released.
  written = ::close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

// ---- Token endpoint ----

struct TokenAnswer {
  bool ok = false;
  json map = json::object();
  std::string error;
  bool invalidGrant = false;
};

TokenAnswer tokenCall(const RelayConfig& config, const std::map<std::string, std::string>& form) {
  const HttpReply answer = httpCall({
      .method = "POST",
      .url = config.endpoints.token + "/token",
      .headers = {"Content-Type: application/x-www-form-urlencoded"},
      .body = formEncode(form),
      .limit = config.limits.token,
      .stop = config.stop.get(),
  });
  if (!answer.error.empty()) {
    return {.ok = false, .map = json::object(), .error = answer.error, .invalidGrant = false};
  }
  json map = json::parse(answer.body, nullptr, false);
  // A non-JSON body becomes an empty object, so the find calls below stay valid.
  if (!map.is_object()) map = json::object();
  if (answer.status == 200) {
    return {.ok = true, .map = std::move(map), .error = {}, .invalidGrant = false};
  }
  TokenAnswer failed;
  const auto it = map.find("error");
  if (it == map.end()) {
    failed.error = kNoErrorField;
  } else {
    // A non-string error is serialised; for example, {"error":{"code":400}} gives the text
    // {"code":400}.
    failed.error = it->is_string() ? it->get<std::string>() : reply(*it);
  }
  // invalid_grant means the refresh token can no longer be used.
  failed.invalidGrant = failed.error == "invalid_grant";
  failed.map = std::move(map);
  return failed;
}

struct AccessToken {
  std::string token;
  std::string error;
};

// A fresh access token for every operation; a revoked grant signs the user out.
AccessToken accessToken(const RelayConfig& config, const std::string& cid, const std::string& sec) {
  const StoredToken stored = loadTok(config);
  if (stored.refresh.empty()) return {.token = {}, .error = "signed_out"};
  const TokenAnswer answer = tokenCall(config, {{"client_id", cid},
                                                {"client_secret", sec},
                                                {"grant_type", "refresh_token"},
                                                {"refresh_token", stored.refresh}});
  if (answer.ok) return {.token = textField(answer.map, "access_token"), .error = {}};
  if (answer.invalidGrant) {
    // Saving empty fields makes loadTok read back signed out.
    saveTok(config, {});
    return {.token = {}, .error = "signed_out"};
  }
  return {.token = {}, .error = answer.error};
}

// ---- Drive ----

struct FileLookup {
  std::string id;  // empty: no sync file yet
  std::string error;
};

FileLookup driveFindID(const RelayConfig& config, const std::string& token) {
  // orderBy createdTime with pageSize 1 picks the oldest file with the sync name if several exist.
  const std::string query = formEncode({{"fields", "files(id)"},
                                        {"orderBy", "createdTime"},
                                        {"pageSize", "1"},
                                        {"q", std::string("name='") + kSyncFile + "'"},
                                        {"spaces", "appDataFolder"}});
  const HttpReply answer = httpCall({
      .method = "GET",
      .url = config.endpoints.drive + "/drive/v3/files?" + query,
      .headers = {bearer(token)},
      .body = std::nullopt,
      .limit = config.limits.lookup,
      .stop = config.stop.get(),
  });
  if (!answer.error.empty()) return {.id = {}, .error = answer.error};
  // For example, a 401 reply becomes "drive_401".
  if (answer.status != 200) return {.id = {}, .error = "drive_" + std::to_string(answer.status)};
  const json list = json::parse(answer.body, nullptr, false);
  const auto files = list.is_object() ? list.find("files") : list.end();
  // A garbled answer must not read as "no file": a "put" would then create a second file that
  // no later lookup finds, and the user's data would silently go nowhere.
  if (!list.is_object() || files == list.end() || !files->is_array()) {
    return {.id = {}, .error = "drive_reply"};
  }
  // An empty list with no error means there is no sync file yet, which leads get to answer
  // found=false and put to create the file.
  if (files->empty()) return {};
  const std::string id = textField(files->front(), "id");
  if (id.empty()) return {.id = {}, .error = "drive_reply"};
  return {.id = id, .error = {}};
}

std::string driveGet(const RelayConfig& config, const std::string& token, const std::string& id) {
  if (id.empty()) return reply({{"found", false}, {"ok", true}});
  const HttpReply answer = httpCall({
      .method = "GET",
      .url = config.endpoints.drive + "/drive/v3/files/" + percentEscape(id, false) + "?alt=media",
      .headers = {bearer(token)},
      .body = std::nullopt,
      .limit = config.limits.file,
      .stop = config.stop.get(),
  });
  if (!answer.error.empty()) return jerr(answer.error);
  if (answer.status != 200) return jerr("drive_" + std::to_string(answer.status));
  return reply({{"found", true}, {"ok", true}, {"text", answer.body}});
}

std::string multipartBody(const std::string& boundary, const std::string& text) {
  // The first part names the file and places it in appDataFolder; the second part is the content.
  const std::string metadata = reply({{"name", kSyncFile}, {"parents", {"appDataFolder"}}});
  const std::string partHead = "--" + boundary + "\r\nContent-Type: " + kJsonType + "\r\n\r\n";
  return partHead + metadata + "\r\n" + partHead + text + "\r\n--" + boundary + "--\r\n";
}

std::string drivePut(const RelayConfig& config, const std::string& token, const std::string& id,
                     const std::string& text) {
  HttpRequest request;
  request.headers = {bearer(token)};
  request.body = text;
  request.limit = config.limits.file;
  request.stop = config.stop.get();
  // An existing file gets a media PATCH that replaces only its content.
  if (!id.empty()) {
    request.method = "PATCH";
    request.url = config.endpoints.upload + "/upload/drive/v3/files/" + percentEscape(id, false) +
                  "?uploadType=media";
    request.headers.push_back(std::string("Content-Type: ") + kJsonType);
  } else {
    std::string boundary;
    // 18 random bytes give a 24-character suffix. A new one is drawn while it appears in the text,
    // so the boundary never occurs inside the body.
    do {
      boundary = "kelvora-" + base64Url(randomBytes(18));
    } while (text.find(boundary) != std::string::npos);
    request.method = "POST";
    request.url = config.endpoints.upload + "/upload/drive/v3/files?uploadType=multipart";
    request.headers.push_back("Content-Type: multipart/related; boundary=" + boundary);
    request.body = multipartBody(boundary, text);
  }
  const HttpReply answer = httpCall(request);
  if (!answer.error.empty()) return jerr(answer.error);
  if (answer.status != 200) return jerr("drive_" + std::to_string(answer.status));
  return reply({{"ok", true}});
}

// ---- Gemini ----

// The name becomes part of the request path, so it is held to ^[A-Za-z0-9._-]{1,60}$.
bool isModelName(const std::string& model) {
  if (model.empty() || model.size() > 60) return false;
  for (const char ch : model) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

std::string modelCall(const RelayConfig& config, const std::string& key, const std::string& model,
                      const std::string& text) {
  if (key.empty()) return jerr("missing_key");
  if (!isModelName(model)) return jerr("bad_model");
  // The key travels in a header, so it never becomes part of the URL.
  const HttpReply answer = httpCall({
      .method = "POST",
      .url = config.endpoints.gemini + "/v1beta/models/" + model + ":generateContent",
      .headers = {"x-goog-api-key: " + key, std::string("Content-Type: ") + kJsonType},
      .body = text,
      .limit = config.limits.model,
      .stop = config.stop.get(),
  });
  if (!answer.error.empty()) return jerr(answer.error);
  if (answer.status != 200) return jerr("gem_" + std::to_string(answer.status));
  return reply({{"ok", true}, {"text", answer.body}});
}

// ---- Sign-in ----

std::string resultPage(const std::string& inner) {
  return "<!DOCTYPE html><html dir=\"rtl\" lang=\"ar\"><head><meta charset=\"utf-8\"></head>"
         "<body style=\"font-family:sans-serif;text-align:center;margin:0;padding-top:20vh\">" +
         inner + "</body></html>";
}

// Holds the first value offered; later offers are dropped.
class CodeChannel {
 public:
  // Only the first offer counts, so a second browser request cannot replace a code that was
  // already received.
  void offer(std::string value) {
    {
      std::lock_guard guard(mutex_);
      if (value_) return;
      value_ = std::move(value);
    }
    // The waiter is notified after the lock is released, so it can take the lock at once.
    ready_.notify_all();
  }
  // Ends a wait with no value, for a host that is closing.
  void cancel() {
    {
      std::lock_guard guard(mutex_);
      cancelled_ = true;
    }
    ready_.notify_all();
  }
  // Returns the value even if a cancel also arrived. It returns nullopt on timeout or on a cancel
  // with no value.
  std::optional<std::string> waitFor(std::chrono::milliseconds limit) {
    std::unique_lock guard(mutex_);
    ready_.wait_for(guard, limit, [this] { return value_.has_value() || cancelled_; });
    return value_;
  }

 private:
  bool cancelled_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<std::string> value_;
};

// The loopback server that receives the browser's redirect; always shut down when it goes.
class RedirectListener {
 public:
  RedirectListener(std::string state, CodeChannel& channel)
      : state_(std::move(state)), channel_(channel) {
    // Two workers, one request per connection and 5-second timeouts keep a stalled connection from
    // holding the listener for long.
    server_.new_task_queue = [] { return new httplib::ThreadPool(2); };
    server_.set_keep_alive_max_count(1);
    server_.set_read_timeout(5, 0);
    server_.set_write_timeout(5, 0);
    // Every GET path reaches answer, whatever path the browser requests.
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    });
  }
  // The server is stopped only while it is running. start waits for that state, so join cannot
  // hang on a server that has not started.
  ~RedirectListener() {
    if (thread_.joinable()) {
      if (server_.is_running()) server_.stop();
      thread_.join();
    }
  }
  RedirectListener(const RedirectListener&) = delete;
  RedirectListener& operator=(const RedirectListener&) = delete;

  // The port it listens on, or -1 when it could not listen.
  int start() {
    const int port = server_.bind_to_any_port("127.0.0.1");
    if (port <= 0) return -1;
    thread_ = std::thread([this] {
      try {
        server_.listen_after_bind();
      } catch (...) {
      }
      // finished_ is atomic because start polls it from another thread, and it ends start's wait
      // when listening fails.
      finished_ = true;
    });
    // stop() only ends a server that already runs; wait for that so shutting down is certain.
    while (!server_.is_running() && !finished_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A thread that finished before running means listening failed. The thread is still joined by
    // the destructor.
    return finished_ ? -1 : port;
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    const std::string code = request.get_param_value("code");
    const std::string error = request.get_param_value("error");
    // A code counts only when the state matches. A code with the wrong state falls to the failure
    // branch, and its empty offer ends as "denied".
    if (sameSecret(request.get_param_value("state"), state_) && !code.empty()) {
      response.set_content(
          resultPage("<h2>تم تسجيل الدخول</h2><p>ارجع لبرنامج كلفورا. تقدر تقفل الصفحة دي.</p>"),
          kHtmlType);
      channel_.offer(code);
    } else if (!error.empty() || !code.empty()) {
      response.set_content(resultPage("<h2>ما تمش تسجيل الدخول</h2>"), kHtmlType);
      channel_.offer("");
    } else {
      // No content and no offer, so the wait continues for the real redirect.
      response.set_header("Content-Type", kHtmlType);  // an icon request or similar: wait on
    }
  }

  std::string state_;
  CodeChannel& channel_;
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
};

void openBrowser(const std::string& url) { platform::openInSystemBrowser(url); }

std::string driveSignin(const RelayConfig& config, const std::string& cid, const std::string& sec) {
  if (cid.empty() || sec.empty()) return jerr("missing_config");
  // 48 bytes give a 64-character verifier, within PKCE's 43 to 128 characters. The 16-byte state
  // gives 22 characters.
  const std::string verifier = base64Url(randomBytes(48));
  const std::string challenge = pkceChallenge(verifier);
  const std::string state = base64Url(randomBytes(16));

  CodeChannel channel;
  // The channel is declared first so that it outlives the listener, whose handler refers to it.
  RedirectListener listener(state, channel);
  const int port = listener.start();
  if (port < 0) return jerr("listen");
  // Closing the host ends the wait; leaving this scope shuts the listener.
  const StopWake wake(config.stop, [&channel] { channel.cancel(); });
  // The same URI must be sent again in the code exchange below.
  const std::string redirectUri = "http://127.0.0.1:" + std::to_string(port);

  // access_type=offline with prompt=consent asks Google to issue a refresh token on this sign-in.
  openBrowser(config.endpoints.authorize + "/o/oauth2/v2/auth?" +
              formEncode({{"access_type", "offline"},
                          {"client_id", cid},
                          {"code_challenge", challenge},
                          {"code_challenge_method", "S256"},
                          {"prompt", "consent"},
                          {"redirect_uri", redirectUri},
                          {"response_type", "code"},
                          {"scope", kScopes},
                          {"state", state}}));

  const std::optional<std::string> code = channel.waitFor(config.limits.signinWait);
  // Stop is checked before the value, so a closing host reports "cancelled" rather than "timeout"
  // or a code.
  if (config.stop && config.stop->stopped()) return jerr("cancelled");
  if (!code) return jerr("timeout");
  // An empty value comes from the failure page that answer serves.
  if (code->empty()) return jerr("denied");

  const TokenAnswer answer = tokenCall(config, {{"client_id", cid},
                                                {"client_secret", sec},
                                                {"code", *code},
                                                {"code_verifier", verifier},
                                                {"grant_type", "authorization_code"},
                                                {"redirect_uri", redirectUri}});
  // For example, "token:invalid_grant".
  if (!answer.ok) return jerr("token:" + answer.error);
  const std::string refresh = textField(answer.map, "refresh_token");
  if (refresh.empty()) return jerr("no_refresh");
  // The email may be empty if no id_token came back; sign-in still succeeds.
  const std::string email = emailFromIDToken(textField(answer.map, "id_token"));
  // Answering "signed in" with nothing stored would fail every later call for no visible reason.
  if (!saveTok(config, {refresh, email})) return jerr("token_store");
  return reply({{"email", email}, {"ok", true}, {"signed", true}});
}

// ---- Dispatch ----

struct DriveArg {
  std::string cid;
  std::string sec;
  std::string text;
  std::string key;
  std::string model;
};

DriveArg decodeArg(const std::string& argJson) {
  // Bad JSON or missing fields leave every field empty.
  const json arg = json::parse(argJson, nullptr, false);
  return {textField(arg, "cid"), textField(arg, "sec"), textField(arg, "text"),
          textField(arg, "key"), textField(arg, "model")};
}

std::string runLocked(const RelayConfig& config, const std::string& op, const DriveArg& arg) {
  // Sign-in holds relayLock for its whole browser wait, so every other op waits behind it.
  if (op == "signin") return driveSignin(config, arg.cid, arg.sec);
  if (op == "status") {
    const StoredToken stored = loadTok(config);
    return reply({{"email", stored.email}, {"ok", true}, {"signed", !stored.refresh.empty()}});
  }
  if (op == "signout") {
    if (!saveTok(config, {})) return jerr("token_store");
    return reply({{"ok", true}});
  }
  if (op == "gem") return modelCall(config, arg.key, arg.model, arg.text);

  // Operations other than the four above need a token and a lookup first, so an unknown op reports
  // "bad_op" only after both succeed.
  const AccessToken token = accessToken(config, arg.cid, arg.sec);
  if (!token.error.empty()) return jerr(token.error);
  const FileLookup file = driveFindID(config, token.token);
  if (!file.error.empty()) return jerr(file.error);
  if (op == "get") return driveGet(config, token.token, file.id);
  if (op == "put") return drivePut(config, token.token, file.id, arg.text);
  return jerr("bad_op");
}

}  // namespace

// Emits 6 bits per character and no '=' padding. Example: "Ma" gives 'T' (19), then 'W' (22), then
// the last 4 bits shifted up give 'E' (4), so the result is "TWE".
std::string base64Url(const std::string& bytes) {
  std::string out;
  unsigned int buffer = 0;
  int bits = 0;
  for (const char ch : bytes) {
    buffer = (buffer << 8) | static_cast<unsigned char>(ch);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kBase64UrlAlphabet[(buffer >> bits) & 0x3F]);
    }
  }
  if (bits > 0) out.push_back(kBase64UrlAlphabet[(buffer << (6 - bits)) & 0x3F]);
  return out;
}

std::string pkceChallenge(const std::string& verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  // A SHA-256 digest is 32 bytes, so the challenge is 43 characters.
  return base64Url(std::string(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string emailFromIDToken(const std::string& idToken) {
  const auto first = idToken.find('.');
  if (first == std::string::npos) return {};
  const auto second = idToken.find('.', first + 1);
  // The payload is the middle dot-separated segment, or everything after the first dot when there
  // is no second dot. Bad base64 or non-JSON input gives "".
  const auto payload = base64UrlDecode(std::string_view(idToken).substr(
      first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  if (!payload) return {};
  return textField(json::parse(*payload, nullptr, false), "email");
}

bool isAllowedBase(const std::string& base) {
  for (const char ch : base) {
    const auto c = static_cast<unsigned char>(ch);
    // Spaces, control and non-ASCII bytes, '?', '#', '\\' and '@' are refused, so a base cannot
    // carry a query, a fragment or user info.
    if (c <= 0x20 || c >= 0x7F || ch == '?' || ch == '#' || ch == '\\' || ch == '@') return false;
  }
  constexpr std::string_view kHttps = "https://";
  if (base.starts_with(kHttps)) {
    const std::string host =
        base.substr(kHttps.size(), base.find('/', kHttps.size()) - kHttps.size());
    return !host.empty() && host.front() != ':';
  }
  constexpr std::string_view kLoopback = "http://127.0.0.1";
  if (!base.starts_with(kLoopback)) return false;
  const std::string_view rest = std::string_view(base).substr(kLoopback.size());
  if (rest.empty() || rest.front() == '/') return true;
  if (rest.front() != ':') return false;
  std::size_t digits = 1;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  return digits > 1 && (digits == rest.size() || rest[digits] == '/');
}

RelayConfig makeRelayConfig(fs::path dataDir) {
  RelayConfig config;
  config.dataDir = std::move(dataDir);
#if KELVORA_TEST_HOOKS
  applyEndpointOverrides(config.endpoints);
#endif
  return config;
}

#if KELVORA_TEST_HOOKS
void applyEndpointOverrides(Endpoints& endpoints,
                            const std::function<const char*(const char*)>& lookup) {
  const std::pair<const char*, std::string*> overrides[] = {
      {kAuthorizeBaseVar, &endpoints.authorize}, {kTokenBaseVar, &endpoints.token},
      {kDriveBaseVar, &endpoints.drive},         {kUploadBaseVar, &endpoints.upload},
      {kGeminiBaseVar, &endpoints.gemini},
  };
  for (const auto& [name, base] : overrides) {
    const char* value = lookup ? lookup(name) : nullptr;
    if (value == nullptr) continue;
    std::string candidate(value);
    while (candidate.ends_with('/')) candidate.pop_back();
    if (isAllowedBase(candidate)) *base = std::move(candidate);
  }
}
#endif

std::string driveOp(const RelayConfig& config, const std::string& op, const std::string& argJson) {
  try {
    // The argument is decoded before the lock is taken, so parsing does not hold up other
    // operations.
    const DriveArg arg = decodeArg(argJson);
    std::lock_guard guard(relayLock());
    return runLocked(config, op, arg);
  } catch (...) {
    // Every exception, including a random-source failure, reaches the page as "internal".
    return jerr("internal");
  }
}

void startDriveOp(TaskGroup& tasks, const RelayConfig& config, std::string op, std::string arg,
                  std::string id, const DriveDelivery& deliver) {
  // The copy carries the group's stop token, so closing the host can cancel this operation's
  // transfers and sign-in wait.
  RelayConfig stoppable = config;
  stoppable.stop = tasks.token();
  // id is copied rather than moved, because the failure path below still needs it if the task
  // never starts.
  auto task = [config = std::move(stoppable), op = std::move(op), arg = std::move(arg), id,
               deliver]() mutable {
    std::string answer = driveOp(config, op, arg);
    try {
      if (deliver) deliver(std::move(id), std::move(answer));
    } catch (...) {
      // Nothing is left to tell; the page's pending call stays unanswered.
    }
  };
  bool started = false;
  try {
    started = tasks.start(std::move(task));
  } catch (...) {
  }
  // When the task cannot start and the host is not closing, the page still gets an "internal"
  // answer.
  if (started || tasks.token()->stopped()) return;  // a closing host answers nothing more
  try {
    if (deliver) deliver(std::move(id), jerr("internal"));
  } catch (...) {
  }
}

platform::BoundFunction driveBinding(TaskGroup& tasks, RelayConfig config, DriveDelivery deliver) {
  // tasks is captured by reference, so the TaskGroup must outlive the binding.
  return [&tasks, config = std::move(config), deliver = std::move(deliver)](
             const std::vector<std::string>& args) -> std::optional<json> {
    const auto at = [&args](std::size_t index) {
      return index < args.size() ? args[index] : std::string();
    };
    // Arguments are op, argument JSON and call id; missing ones become empty. The result arrives
    // later through deliver, so the call returns nothing now.
    startDriveOp(tasks, config, at(0), at(1), at(2), deliver);
    return std::nullopt;
  };
}

}  // namespace kv::relay
