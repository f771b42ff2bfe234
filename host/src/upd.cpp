/*
 * Fetches, verifies and installs newer app bundles into numbered folders of an update folder, and
 * keeps the record of which one is active. Check runs checkSteps in order: a size-capped download
 * of manifest.json, an EC signature check over its fields, the bundle download with a SHA-256
 * match, unpacking into a temporary folder, an optional bundle hook, then a rename into place and
 * a fresh active.json. The process-wide lock() guards active.json and the bundle folders, and
 * FolderLock's flock keeps checks of all processes one at a time. OnStart counts starts of an
 * unconfirmed bundle and refuses it past kUnconfirmedStarts, MarkOK confirms it, and ActiveDir
 * picks the folder to serve.
 */
#include "src/upd.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "src/base64.h"
#include "src/embedded_tree.h"
#include "src/owner_files.h"

namespace kv::upd {

namespace fs = std::filesystem;

namespace {

// The exact text patchBundle looks for in a bundle's app.js and replaces with the credentials
// object found in the embedded app.js.
constexpr std::string_view kPlaceholder = R"({cid:"",sec:""})";

std::mutex& hookLock() {
  static std::mutex mutex;
  return mutex;
}

// Set through setBundleHook and read by checkSteps, both only while hookLock() is held.
BundleHook& bundleHook() {
  static BundleHook hook;
  return hook;
}

constexpr const char* kRefusedFile = "refused.json";
constexpr std::chrono::milliseconds kLockPoll{50};

// One check at a time across every process of the user: an exclusive flock on the update folder
// itself, so no lock file joins the folder. flock belongs to the open folder, so two checks of
// one process exclude each other as well. Waits are polled, so a stop ends them.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  // Empty on success, otherwise why the lock was not taken.
  Error take(const fs::path& folder, const StopToken* stop) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return "cannot open " + folder.string();
    // LOCK_NB makes each try return at once, so the loop can poll; EINTR only repeats the try.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return "cannot lock " + folder.string();
      // Without a token, the comma expression sleeps and yields false, so the wait goes on until
      // the lock is free.
      if (stop != nullptr ? stop->waitFor(kLockPoll)
                          : (std::this_thread::sleep_for(kLockPoll), false)) {
        return "cancelled";
      }
    }
    return {};
  }

 private:
  int fd_ = -1;
};

// Rejects empty text, trailing characters and values beyond long long; from_chars accepts a
// leading minus, so callers check allDigits first.
std::optional<long long> wholeDecimal(std::string_view text) {
  long long value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Plain HTTP is allowed only to this machine, for a local stand-in of the update server.
bool allowedBase(std::string_view base) {
  if (base.starts_with("https://")) return true;
  constexpr std::string_view kLoopback = "http://127.0.0.1";
  if (!base.starts_with(kLoopback)) return false;
  return base.size() > kLoopback.size() &&
         (base[kLoopback.size()] == ':' || base[kLoopback.size()] == '/');
}

std::string opensslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

// Lowercase hex, two characters per digest byte: 64 characters for SHA-256.
std::string sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

// Lowers ASCII letters only, enough for comparing hex digests.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void removeAll(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
}

std::optional<Manifest> decodeManifest(const std::string& bytes) {
  // The non-throwing parse yields a discarded value on bad JSON, which fails the object test.
  const nlohmann::json json = nlohmann::json::parse(bytes, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  Manifest manifest;
  const auto text = [&json](const char* key, std::string& into) {
    // A missing key keeps the default; a present key of the wrong type rejects the whole manifest.
    if (!json.contains(key)) return true;
    if (!json[key].is_string()) return false;
    into = json[key].get<std::string>();
    return true;
  };
  if (json.contains("vc")) {
    if (!json["vc"].is_number_integer()) return std::nullopt;
    manifest.vc = json["vc"].get<long long>();
  }
  if (!text("ver", manifest.ver) || !text("file", manifest.file) || !text("sha", manifest.sha) ||
      !text("sig", manifest.sig)) {
    return std::nullopt;
  }
  return manifest;
}

// Leftmost match of the pattern \{cid:"[^"]+",sec:"[^"]+"\} without a regex engine: the app
// script is megabytes long and each run of [^"]+ can only end at the next quote.
std::optional<std::string> findCredentials(std::string_view script) {
  constexpr std::string_view kOpen = R"({cid:")";
  constexpr std::string_view kMiddle = R"(",sec:")";
  constexpr std::string_view kClose = R"("})";
  for (std::size_t at = script.find(kOpen); at != std::string_view::npos;
       at = script.find(kOpen, at + 1)) {
    const std::size_t cidStart = at + kOpen.size();
    const std::size_t cidEnd = script.find('"', cidStart);
    // With no closing quote left, no later match can complete, so the search ends.
    if (cidEnd == std::string_view::npos) return std::nullopt;
    // An empty id or the wrong text after it moves on to the next opening.
    if (cidEnd == cidStart || script.substr(cidEnd, kMiddle.size()) != kMiddle) continue;
    const std::size_t secStart = cidEnd + kMiddle.size();
    const std::size_t secEnd = script.find('"', secStart);
    if (secEnd == std::string_view::npos) return std::nullopt;
    if (secEnd == secStart || script.substr(secEnd, kClose.size()) != kClose) continue;
    return std::string(script.substr(at, secEnd + kClose.size() - at));
  }
  return std::nullopt;
}

std::optional<std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  // Only a read error fails here; an empty file gives an empty text.
  if (in.bad()) return std::nullopt;
  return content.str();
}

// Keeps the newest numbered folders; the one just installed is never removed, even when older
// numbers than it are lying there from an earlier, rolled-back installation.
void prune(const fs::path& updateDir, long long installed) {
  std::vector<long long> codes;
  std::error_code error;
  for (fs::directory_iterator it(updateDir, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (!allDigits(name)) continue;
    if (const auto code = wholeDecimal(name)) codes.push_back(*code);
  }
  std::sort(codes.begin(), codes.end());
  std::size_t remaining = codes.size();
  for (const long long code : codes) {
    // Stops once no more than kKeptBundles folders remain. For example, with folders 5 to 8 and a
    // limit of two, installing 8 removes 5 and 6, while installing 5 skips it and removes 6 and 7.
    if (remaining <= static_cast<std::size_t>(kKeptBundles)) break;
    if (code == installed) continue;
    removeAll(updateDir / std::to_string(code));
    --remaining;
  }
}

// "190.tmp" of older builds or "190.tmp.<pid>": an unpacking folder. Under the folder lock no
// other check is unpacking, so every one found then was left by a check that did not finish.
bool isUnpackingFolder(const std::string& name) {
  const std::size_t dot = name.find(".tmp");
  if (dot == std::string::npos || !allDigits(name.substr(0, dot))) return false;
  const std::string rest = name.substr(dot + 4);
  // "190.tmp" and "190.tmp.42" match; "190.tmp." and "190.tmpx" do not, nor does ".tmp" with no
  // digits before it.
  return rest.empty() || (rest.front() == '.' && allDigits(rest.substr(1)));
}

void removeLeftovers(const fs::path& updateDir) {
  std::vector<fs::path> leftovers;
  std::error_code error;
  for (fs::directory_iterator it(updateDir, error), end; !error && it != end; it.increment(error)) {
    if (isUnpackingFolder(it->path().filename().string())) leftovers.push_back(it->path());
  }
  for (const fs::path& folder : leftovers) removeAll(folder);
}

Error writeRefused(const fs::path& updateDir, const std::vector<long long>& codes) {
  const fs::path temporary = updateDir / (std::string(kRefusedFile) + ".tmp");
  if (!writeOwnerOnly(temporary, nlohmann::json(codes).dump())) {
    return "cannot write " + temporary.string();
  }
  std::error_code error;
  // Written beside and then renamed, so a reader sees the whole old list or the whole new one.
  fs::rename(temporary, updateDir / kRefusedFile, error);
  return error ? error.message() : Error();
}

// Constructed once as a function-local static in get, so curl_global_init runs on the first
// download.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct Download {
  CURL* handle = nullptr;
  const StopToken* stop = nullptr;
  std::string body;
  std::size_t limit = 0;
  long status = 0;
  bool tooBig = false;
  bool badStatus = false;
};

// Returning 1 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int stopTransfer(void* user, curl_off_t /*downTotal*/, curl_off_t /*down*/, curl_off_t /*upTotal*/,
                 curl_off_t /*up*/) {
  const StopToken* stop = static_cast<Download*>(user)->stop;
  return stop != nullptr && stop->stopped() ? 1 : 0;
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* download = static_cast<Download*>(user);
  // The status is read with the first body data, so an error page is never stored.
  curl_easy_getinfo(download->handle, CURLINFO_RESPONSE_CODE, &download->status);
  if (download->status != 200) {
    download->badStatus = true;
    return 0;
  }
  const std::size_t bytes = size * count;
  // Stores up to one byte past the limit, enough to tell too big from exactly full. For example,
  // with a limit of 10, 8 bytes held and a chunk of 5, 3 bytes go in, making 11, and the transfer
  // stops as too big.
  const std::size_t room = download->limit + 1 - download->body.size();
  download->body.append(data, std::min(bytes, room));
  if (download->body.size() > download->limit) {
    download->tooBig = true;
    return 0;
  }
  return bytes;
}

Error checkSteps(const HttpClient& client, const CheckSettings& settings, const fs::path& updateDir,
                 long long embeddedCode, std::string& installed) {
  if (!allowedBase(settings.base)) return "insecure base";

  const Fetched manifestBytes = get(client, settings.base + "manifest.json", kManifestLimit);
  if (!manifestBytes.error.empty()) return manifestBytes.error;
  const auto manifest = decodeManifest(manifestBytes.bytes);
  if (!manifest) return "bad manifest";

  // The signature is checked before anything is written to the disk.
  if (Error error = Verify(settings.tag, settings.key, manifest->ver, manifest->vc, manifest->file,
                           manifest->sha, manifest->sig);
      !error.empty()) {
    return error;
  }
  // The file name must be a single safe path element, since it is appended to the base URL and
  // names nothing outside it.
  if (!safeName(manifest->file) || manifest->file.find('/') != std::string::npos) {
    return "bad file name";
  }

  if (!makeOwnerDirs(updateDir)) return "cannot create " + updateDir.string();
  FolderLock oneCheck;
  // Everything from here to the end runs while holding the folder lock.
  if (Error error = oneCheck.take(updateDir, client.stop.get()); !error.empty()) return error;

  long long current = embeddedCode;
  {
    std::lock_guard guard(lock());
    // The installed record counts only when newer than the embedded code.
    if (const auto record = ReadActive(updateDir)) current = std::max(current, record->vc);
  }
  // Nothing newer is a success with nothing installed.
  if (manifest->vc <= current) return {};
  const std::vector<long long> refused = refusedCodes(updateDir);
  // A bundle refused after failed starts is never fetched again.
  if (std::find(refused.begin(), refused.end(), manifest->vc) != refused.end()) return {};

  const std::string bundleUrl = settings.base + manifest->file;
  {
    CURLU* parsed = curl_url();
    // Only parses the URL, so a malformed one fails before any download.
    const CURLUcode parseError = curl_url_set(parsed, CURLUPART_URL, bundleUrl.c_str(), 0);
    curl_url_cleanup(parsed);
    if (parseError != CURLUE_OK) return curl_url_strerror(parseError);
  }
  const Fetched bundle = get(client, bundleUrl, kBundleLimit);
  if (!bundle.error.empty()) return bundle.error;
  if (!equalIgnoringCase(sha256Hex(bundle.bytes), manifest->sha)) return "hash mismatch";

  const std::string code = std::to_string(manifest->vc);
  // The process id keeps unpacking folders of different processes apart.
  const fs::path temporary = updateDir / (code + ".tmp." + std::to_string(::getpid()));
  const fs::path final = updateDir / code;
  // Safe to clear now: under the folder lock no other check is unpacking.
  removeLeftovers(updateDir);
  if (Error error = unzip(bundle.bytes, temporary); !error.empty()) {
    removeAll(temporary);
    return error;
  }
  std::error_code fileError;
  if (!fs::is_regular_file(temporary / "index.html", fileError)) {
    removeAll(temporary);
    return "bundle has no index.html";
  }
  BundleHook hook;
  {
    std::lock_guard guard(hookLock());
    // The hook is copied and then run outside hookLock, so a slow hook never blocks setBundleHook.
    hook = bundleHook();
  }
  if (hook) {
    if (Error error = hook(temporary); !error.empty()) {
      removeAll(temporary);
      return error;
    }
  }

  {
    std::lock_guard guard(lock());
    removeAll(final);
    // Under lock(), so ActiveDir never sees the new folder half in place, or a record naming a
    // folder not yet there.
    fs::rename(temporary, final, fileError);
    if (fileError) {
      removeAll(temporary);
      return fileError.message();
    }
    // Zero tries and not confirmed: OnStart counts each following start until MarkOK confirms this
    // code.
    if (Error error = writeActive(updateDir, manifest->vc, manifest->ver, 0, false);
        !error.empty()) {
      return error;
    }
  }
  // Runs after lock() is released but still under the folder lock.
  prune(updateDir, manifest->vc);
  installed = manifest->ver;
  return {};
}

}  // namespace

// One mutex for the process, shared by every function that reads or replaces active.json or the
// bundle folders.
std::mutex& lock() {
  static std::mutex updaterLock;
  return updaterLock;
}

long long parseVersionCode(std::string_view text) {
  long long value = 0;
  // Unlike wholeDecimal, trailing text is ignored: "12abc" gives 12, and text with no leading
  // number gives 0.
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
    // json.value throws a type error when a key holds the wrong type, and that error is caught
    // below.
    record.vc = json.value("vc", 0LL);
    record.ver = json.value("ver", std::string());
    record.tries = json.value("tries", 0);
    record.ok = json.value("ok", false);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a field of the wrong type makes the record unreadable
  }
  // A missing, zero or negative code counts as no record.
  if (record.vc <= 0) return std::nullopt;
  return record;
}

Error writeActive(const fs::path& updateDir, long long vc, const std::string& ver, int tries,
                  bool ok) {
  const nlohmann::json json = {{"vc", vc}, {"ver", ver}, {"tries", tries}, {"ok", ok}};
  const fs::path temporary = updateDir / "active.json.tmp";
  if (!writeOwnerOnly(temporary,
                      json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) {
    return "cannot write " + temporary.string();
  }
  std::error_code error;
  fs::rename(temporary, updateDir / "active.json", error);
  if (error) return error.message();
  return {};
}

fs::path ActiveDir(const fs::path& updateDir, long long embeddedCode) {
  try {
    std::lock_guard guard(lock());
    const auto record = ReadActive(updateDir);
    // An empty path means no bundle newer than the embedded one is there to serve.
    if (!record || record->vc <= embeddedCode) return {};
    fs::path tree = updateDir / std::to_string(record->vc);
    std::error_code error;
    if (fs::is_regular_file(tree / "index.html", error)) return tree;
  } catch (const std::exception&) {
    // A record of the wrong shape (for example a text "vc") means no record.
  }
  return {};
}

void OnStart(const fs::path& updateDir) {
  std::lock_guard guard(lock());
  const auto record = ReadActive(updateDir);
  if (!record || record->ok) return;
  // For example, with a limit of 3, an install leaves tries at 0, three starts raise it to 3, and
  // the fourth gives 4 and refuses the bundle.
  const int tries = record->tries + 1;
  if (tries > kUnconfirmedStarts) {
    // Refused first: should the removal then fail, the bundle is still never installed again.
    std::vector<long long> refused = refusedCodes(updateDir);
    if (std::find(refused.begin(), refused.end(), record->vc) == refused.end()) {
      refused.push_back(record->vc);
      writeRefused(updateDir, refused);
    }
    std::error_code error;
    // Without the record, ActiveDir falls back to the embedded tree.
    fs::remove(updateDir / "active.json", error);
    return;
  }
  writeActive(updateDir, record->vc, record->ver, tries, false);
}

std::vector<long long> refusedCodes(const fs::path& updateDir) {
  const auto text = readFile(updateDir / kRefusedFile);
  if (!text) return {};
  const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  std::vector<long long> codes;
  if (!json.is_array()) return codes;
  for (const auto& item : json) {
    // Entries that are not integers are skipped; a missing or malformed file means none refused.
    if (item.is_number_integer()) codes.push_back(item.get<long long>());
  }
  return codes;
}

void MarkOK(const fs::path& updateDir, long long vc) {
  std::lock_guard guard(lock());
  const auto record = ReadActive(updateDir);
  // A different, missing or already confirmed record is left as it is.
  if (!record || record->vc != vc || record->ok) return;
  writeActive(updateDir, record->vc, record->ver, record->tries, true);
}

Fetched get(const HttpClient& client, const std::string& url, std::size_t limit) {
  static CurlGlobal global;
  (void)global;
  Download download;
  download.limit = limit;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) return {{}, "cannot start a request"};
  download.handle = handle.get();
  download.stop = client.stop.get();
  // A token already set ends the call before any connection is made.
  if (download.stop != nullptr && download.stop->stopped()) return {{}, "cancelled"};
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(client.timeout.count()));
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &download);
  // Progress callbacks are turned on only when there is a token to poll.
  if (download.stop != nullptr) {
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, &stopTransfer);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &download);
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode result = curl_easy_perform(handle.get());
  // Checked first, since the size stop also surfaces as CURLE_WRITE_ERROR.
  if (download.tooBig) return {{}, "too big"};
  if (result == CURLE_ABORTED_BY_CALLBACK) return {{}, "cancelled"};
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &download.status);
  // The write error from a bad status is passed over, so the status check below reports it as
  // "http <code>".
  if (result != CURLE_OK && !download.badStatus) return {{}, curl_easy_strerror(result)};
  if (download.status != 200) return {{}, "http " + std::to_string(download.status)};
  return {std::move(download.body), {}};
}

Error Verify(std::string_view tag, std::string_view keyBase64, const std::string& ver, long long vc,
             const std::string& file, const std::string& sha, const std::string& sigBase64) {
  // The key is base64 of a DER public key and must be an EC key.
  const auto keyDer = decodeBase64(keyBase64);
  if (!keyDer) return "key: illegal base64 data";
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(keyDer->data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      d2i_PUBKEY(nullptr, &keyBytes, static_cast<long>(keyDer->size())), &EVP_PKEY_free);
  if (!key) return "key: " + opensslError();
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) return "bad key";

  const auto signature = decodeBase64(sigBase64);
  if (!signature) return "bad signature";
  // The signed text joins the fields with "|". For example, tag "t", version "1.2", code 12, file
  // "b.zip" and hash "ab" give "t|1.2|12|b.zip|ab".
  const std::string message =
      std::string(tag) + "|" + ver + "|" + std::to_string(vc) + "|" + file + "|" + sha;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  &EVP_MD_CTX_free);
  const bool verified =
      context &&
      EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
      EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                       signature->size(), reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) == 1;
  // Clears what a failed verification queued, so a later opensslError reports only its own fault.
  ERR_clear_error();
  return verified ? Error() : Error("bad signature");
}

bool safeName(std::string_view name) {
  // Any "..", even inside a name such as "a..b", rejects it.
  return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

Error unzip(std::string_view bytes, const fs::path& folder) {
  zip_error_t openError;
  zip_error_init(&openError);
  // Free flag 0: the archive reads straight from `bytes`, which must outlive it, as it does within
  // this call.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &openError);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &openError) : nullptr;
  if (archive == nullptr) {
    std::string text = zip_error_strerror(&openError);
    zip_error_fini(&openError);
    // When zip_open_from_source fails, the source is still the caller's to free.
    if (source) zip_source_free(source);
    return text;
  }
  zip_error_fini(&openError);
  std::unique_ptr<zip_t, decltype(&zip_discard)> closer(archive, &zip_discard);

  std::error_code fileError;
  fs::create_directories(folder, fileError);
  if (fileError) return fileError.message();
  std::uint64_t total = 0;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t index = 0; index < entries; ++index) {
    const auto entry = static_cast<zip_uint64_t>(index);
    const char* rawName = zip_get_name(archive, entry, 0);
    if (rawName == nullptr) return zip_strerror(archive);
    const std::string name = rawName;
    if (!safeName(name)) return "unsafe path";
    const fs::path target = folder / fs::path(name).relative_path();
    // Directory entries end in "/"; safeName has already ruled out an empty name.
    if (name.back() == '/') {
      fs::create_directories(target, fileError);
      if (fileError) return fileError.message();
      continue;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry, 0, &stat) != 0) return zip_strerror(archive);
    total += (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    // Counts the declared sizes of all files against one limit.
    if (total > kUnpackedLimit) return "too big";
    fs::create_directories(target.parent_path(), fileError);
    if (fileError) return fileError.message();
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> input(zip_fopen_index(archive, entry, 0),
                                                             &zip_fclose);
    if (!input) return zip_strerror(archive);
    std::ofstream output(target, std::ios::binary | std::ios::trunc);
    if (!output) return "cannot create " + target.string();
    std::uint64_t copied = 0;
    // The copy is also capped, whatever size the entry declared.
    while (copied < kUnpackedLimit) {
      const auto wanted = std::min<std::uint64_t>(buffer.size(), kUnpackedLimit - copied);
      const zip_int64_t got = zip_fread(input.get(), buffer.data(), wanted);
      if (got < 0) return zip_file_strerror(input.get());
      if (got == 0) break;
      output.write(buffer.data(), got);
      if (!output) return "cannot write " + target.string();
      copied += static_cast<std::uint64_t>(got);
    }
    output.close();
    if (!output) return "cannot write " + target.string();
  }
  return {};
}

void setBundleHook(BundleHook hook) {
  std::lock_guard guard(hookLock());
  bundleHook() = std::move(hook);
}

// Leaves the bundle as it is, with no error, when the embedded tree has no app.js or no
// credentials, or the bundle script has no placeholder; only the first placeholder is replaced,
// and the script is rewritten in place.
Error patchBundle(const EmbeddedTree& embedded, const fs::path& folder) {
  const auto embeddedScript = embedded.read("app.js");
  if (!embeddedScript) return {};
  const auto credentials = findCredentials(*embeddedScript);
  if (!credentials) return {};
  const fs::path script = folder / "app.js";
  auto bundleScript = readFile(script);
  if (!bundleScript) return "cannot read " + script.string();
  const std::size_t at = bundleScript->find(kPlaceholder);
  if (at == std::string::npos) return {};
  bundleScript->replace(at, kPlaceholder.size(), *credentials);
  std::ofstream out(script, std::ios::binary | std::ios::trunc);
  out << *bundleScript;
  out.close();
  if (!out) return "cannot write " + script.string();
  return {};
}

CheckResult Check(const HttpClient& client, const CheckSettings& settings,
                  const fs::path& updateDir, long long embeddedCode) {
  CheckResult result;
  try {
    result.error = checkSteps(client, settings, updateDir, embeddedCode, result.installed);
  } catch (const std::exception& fault) {
    result.error = fault.what();
  }
  // An error means nothing is reported installed; an empty error with an empty version means
  // nothing newer.
  if (!result.error.empty()) result.installed.clear();
  return result;
}

std::optional<std::string> updAnswer(const std::string& operation, const CheckSettings& settings,
                                     const fs::path& updateDir, long long embeddedCode,
                                     const std::shared_ptr<StopToken>& stop) {
  try {
    // "check" answers the installed version or "err", "status" answers "code|version" or empty
    // text, "ok:<digits>" confirms that code, and any other operation answers empty text.
    if (operation == "check") {
      const CheckResult result = Check(HttpClient{.timeout = HttpClient{}.timeout, .stop = stop},
                                       settings, updateDir, embeddedCode);
      return result.error.empty() ? result.installed : std::string("err");
    }
    if (operation == "status") {
      // The record is only ever replaced by a rename, so reading it without the lock is safe.
      const auto record = ReadActive(updateDir);
      return record ? std::to_string(record->vc) + "|" + record->ver : std::string();
    }
    constexpr std::string_view kConfirm = "ok:";
    if (operation.starts_with(kConfirm)) {
      const std::string_view code = std::string_view(operation).substr(kConfirm.size());
      if (allDigits(code)) {
        if (const auto vc = wholeDecimal(code)) MarkOK(updateDir, *vc);
      }
    }
    return std::string();
  } catch (...) {
    // A fault answers null instead of text.
    return std::nullopt;
  }
}

void startUpdateTask(TaskGroup& tasks, std::function<void()> check,
                     std::chrono::milliseconds firstDelay, std::chrono::milliseconds period) {
  tasks.start([stop = tasks.token(), check = std::move(check), firstDelay, period] {
    // The first check runs after firstDelay, then one each period; waitFor turns true on stop and
    // ends the loop, even in the middle of a wait.
    for (auto delay = firstDelay; !stop->waitFor(delay); delay = period) {
      try {
        check();
      } catch (...) {
        // The task keeps its rhythm whatever one check did.
      }
    }
  });
}

}  // namespace kv::upd
