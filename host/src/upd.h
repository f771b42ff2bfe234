#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "src/tasks.h"

// The bundle updater: installed web trees live in numbered folders of the update folder, and
// "active.json" there names the one to serve.
namespace kv {
class EmbeddedTree;
}

namespace kv::upd {

// An error text; the empty text means success.
using Error = std::string;

inline constexpr std::size_t kManifestLimit = 65'536;
inline constexpr std::size_t kBundleLimit = 41'943'040;     // 40 MiB
inline constexpr std::size_t kUnpackedLimit = 125'829'120;  // 120 MiB
inline constexpr int kKeptBundles = 2;
inline constexpr int kUnconfirmedStarts = 3;

struct ActiveRecord {
  long long vc = 0;
  std::string ver;
  int tries = 0;
  bool ok = false;
};

struct Manifest {
  std::string ver;
  long long vc = 0;
  std::string file;
  std::string sha;
  std::string sig;
};

// Guards "active.json" and the activation of an installed tree within this process. It is held
// only for short file steps, never over a download, so page requests never wait for one.
std::mutex& lock();

// Reads "active.json" of the update folder. Missing file, unreadable JSON or vc <= 0 all mean
// no record. Callers hold lock().
std::optional<ActiveRecord> ReadActive(const std::filesystem::path& updateDir);

// Writes the record to "active.json.tmp" (owner-only) and renames it over "active.json", so a
// reader never sees half a record. Callers hold lock().
Error writeActive(const std::filesystem::path& updateDir, long long vc, const std::string& ver,
                  int tries, bool ok);

// The installed tree to serve, or the empty path for the embedded tree: the record's vc must be
// greater than the embedded code and its folder must hold a regular "index.html".
std::filesystem::path ActiveDir(const std::filesystem::path& updateDir, long long embeddedCode);

// Start-up step: counts this start against an unconfirmed bundle and drops the record after
// the third unconfirmed start, so the embedded tree is served again. A dropped code is added to
// "refused.json", so later checks never install it again.
void OnStart(const std::filesystem::path& updateDir);

// Version codes that were rolled back ("refused.json", a JSON array of codes); empty when the
// file is missing or unreadable.
std::vector<long long> refusedCodes(const std::filesystem::path& updateDir);

// The running bundle confirms itself: only an unconfirmed record with exactly this code changes.
void MarkOK(const std::filesystem::path& updateDir, long long vc);

// Integer value of a version-code text with a decimal scan; 0 when it does not start with a digit.
long long parseVersionCode(std::string_view text);

// HTTP client settings for one check; the limit holds for each exchange.
struct HttpClient {
  std::chrono::milliseconds timeout{90'000};
  std::shared_ptr<StopToken> stop;  // when set, ends a transfer or a wait for another check
};

struct Fetched {
  std::string bytes;
  Error error;
};

// GET of one address: transport errors as they are, "http " + status unless 200, "too big"
// when the body is longer than `limit`.
Fetched get(const HttpClient& client, const std::string& url, std::size_t limit);

// ECDSA P-256 signature (DER, Base64) over SHA-256 of "tag|ver|vc|file|sha", checked with the
// DER SubjectPublicKeyInfo key in Base64.
Error Verify(std::string_view tag, std::string_view keyBase64, const std::string& ver, long long vc,
             const std::string& file, const std::string& sha, const std::string& sigBase64);

// A name that cannot leave its folder: not empty, no leading "/", no "..", "\" or ":".
bool safeName(std::string_view name);

// Unpacks a ZIP archive held in memory into the folder. Fails "unsafe path" on the first unsafe
// entry name and "too big" when the declared sizes add up to more than 120 MiB. The caller
// removes the folder on failure.
Error unzip(std::string_view bytes, const std::filesystem::path& folder);

// Called with the unpacked folder before it is activated; an error cancels the installation.
using BundleHook = std::function<Error(const std::filesystem::path& folder)>;
void setBundleHook(BundleHook hook);

// Gives an unpacked bundle the OAuth client credentials of the embedded "app.js": the
// placeholder {cid:"",sec:""} in the bundle's "app.js" is replaced by the embedded literal.
Error patchBundle(const EmbeddedTree& embedded, const std::filesystem::path& folder);

struct CheckSettings {
  std::string tag;   // first part of the signed message
  std::string key;   // verification key, Base64 of DER SubjectPublicKeyInfo
  std::string base;  // update base address, ending in "/"
};

struct CheckResult {
  std::string installed;  // version text installed now; empty when there was nothing to do
  Error error;
};

// One update check: signed manifest, download, hash, unpack, hook, activation, prune. From the
// reading of the current code to the pruning, a check holds an exclusive lock on the update
// folder (flock), shared by every process of the user, and unpacks into a folder of its own
// ("190.tmp.<pid>"); a second caller waits and then finds the bundle already installed.
CheckResult Check(const HttpClient& client, const CheckSettings& settings,
                  const std::filesystem::path& updateDir, long long embeddedCode);

// Answer of the page function kelvorUpd for one operation: "check", "status" or "ok:" + code.
// Null when the work faulted, in which case the page gets no answer.
std::optional<std::string> updAnswer(const std::string& operation, const CheckSettings& settings,
                                     const std::filesystem::path& updateDir, long long embeddedCode,
                                     const std::shared_ptr<StopToken>& stop = {});

// Runs `check` once after `firstDelay`, then every `period`, as a task of `tasks`, swallowing
// any fault. Stopping the group ends the wait at once; `check` should use the group's token.
void startUpdateTask(TaskGroup& tasks, std::function<void()> check,
                     std::chrono::milliseconds firstDelay, std::chrono::milliseconds period);

inline constexpr std::chrono::milliseconds kFirstCheckDelay{20'000};
inline constexpr std::chrono::milliseconds kCheckPeriod{6 * 60 * 60 * 1000};

}  // namespace kv::upd
