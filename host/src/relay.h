#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/browser_view.h"
#include "src/tasks.h"

// The Google relay behind kelvorDrive: sign-in with a loopback redirect, the stored refresh
// token, the one sync file on Drive and the Gemini model call. Every failure is a reply
// {"err": code, "ok": false}; nothing here throws out to the caller.
namespace kv::relay {

// Where the Google services live. Only the host part is a setting; the paths are Google's.
struct Endpoints {
  std::string authorize = "https://accounts.google.com";             // + "/o/oauth2/v2/auth"
  std::string token = "https://oauth2.googleapis.com";               // + "/token"
  std::string drive = "https://www.googleapis.com";                  // + "/drive/v3/files"
  std::string upload = "https://www.googleapis.com";                 // + "/upload/drive/v3/files"
  std::string gemini = "https://generativelanguage.googleapis.com";  // + "/v1beta/models/"
};

// Time limit of one HTTP exchange with each kind of endpoint.
struct TimeLimits {
  std::chrono::milliseconds token{30'000};
  std::chrono::milliseconds lookup{30'000};
  std::chrono::milliseconds file{60'000};
  std::chrono::milliseconds model{120'000};
  std::chrono::milliseconds signinWait{240'000};  // for the browser's redirect
};

struct RelayConfig {
  std::filesystem::path dataDir;  // the host data folder; holds "drive-token.json"
  Endpoints endpoints;
  TimeLimits limits;
  // When set, a request in flight is abandoned and a sign-in stops waiting once it is stopped.
  std::shared_ptr<StopToken> stop;
};

// A base address may only point at an HTTPS service or at this machine's loopback over plain
// HTTP (for a local stand-in); anything else would send tokens somewhere unprotected.
bool isAllowedBase(const std::string& base);

// Google's endpoints and the default time limits; in the test build, with the environment's
// endpoint overrides applied.
RelayConfig makeRelayConfig(std::filesystem::path dataDir);

#if KELVORA_TEST_HOOKS
// Environment names that replace an endpoint base, so tests can point the relay at a local
// stand-in. They exist only in the test build: in a shipped executable they would let anyone
// who can set the environment send the tokens and keys elsewhere.
inline constexpr const char* kAuthorizeBaseVar = "KELVORA_OAUTH_AUTHORIZE_BASE";
inline constexpr const char* kTokenBaseVar = "KELVORA_OAUTH_TOKEN_BASE";
inline constexpr const char* kDriveBaseVar = "KELVORA_DRIVE_BASE";
inline constexpr const char* kUploadBaseVar = "KELVORA_DRIVE_UPLOAD_BASE";
inline constexpr const char* kGeminiBaseVar = "KELVORA_GEMINI_BASE";

// Replaces each endpoint by its environment value when that value is an allowed base (a
// trailing "/" is dropped). `lookup` answers null for an unset name; std::getenv by default.
void applyEndpointOverrides(
    Endpoints& endpoints,
    const std::function<const char*(const char*)>& lookup = [](const char* name) {
      return static_cast<const char*>(std::getenv(name));
    });
#endif

// Runs one relay operation to its reply text. Blocks: the relay lock makes operations run one
// at a time, and "signin" waits for the browser.
std::string driveOp(const RelayConfig& config, const std::string& op, const std::string& argJson);

using DriveDelivery = std::function<void(std::string id, std::string answer)>;

// Runs driveOp as a task of `tasks` (whose token stops it) and hands its reply, with the
// caller's id, to `deliver` on that task. The caller moves it to the UI thread.
void startDriveOp(TaskGroup& tasks, const RelayConfig& config, std::string op, std::string arg,
                  std::string id, const DriveDelivery& deliver);

// The body of the bound page function kelvorDrive(operation, argumentsJson, callbackId):
// starts the operation and answers null at once. `tasks` must outlive the binding.
platform::BoundFunction driveBinding(TaskGroup& tasks, RelayConfig config, DriveDelivery deliver);

// Pieces of the sign-in, exposed for their own tests.
std::string base64Url(const std::string& bytes);  // unpadded, URL-safe alphabet
std::string pkceChallenge(const std::string& verifier);
std::string emailFromIDToken(const std::string& idToken);

}  // namespace kv::relay
