// The relay against a stand-in Google server on the loopback: OAuth authorisation and token
// endpoints, the Drive file list/download/update/multipart create and the Gemini endpoint.
#include "src/relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// The client ID and secret are the only pair the token endpoint accepts, so any other value here
// fails the exchange with invalid_client. The email is what every issued ID token carries. kScopes
// is compared word for word with the scope parameter of the authorisation address.
constexpr const char* kClientId = "client-7.apps";
constexpr const char* kSecret = "secret-7";
constexpr const char* kEmail = "owner@example.com";
constexpr const char* kScopes = "openid email https://www.googleapis.com/auth/drive.appdata";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Waits for a file another process writes; empty when it never came.
std::string awaitFile(const fs::path& path, std::chrono::milliseconds limit = 5s) {
  // Polls every 10 ms until the deadline. The file is read as soon as it exists, so a writer that
  // has only just created it can yield partial content. An empty result cannot be told apart from
  // an empty file.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(path)) return readFile(path);
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

std::string formDecode(const std::string& text) {
  std::string out;
  // Decodes form encoding: '+' becomes a space and "%XX" becomes one byte. The guard i + 2 < size
  // requires both hex digits to be present, so a '%' in the last two positions is copied as it is.
  // After a decode, i moves past the two digits.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::map<std::string, std::string> queryOf(const std::string& url) {
  std::map<std::string, std::string> query;
  // When there is no '?', find gives npos and npos + 1 wraps to 0, so the whole text is read as
  // the query.
  std::stringstream pairs(url.substr(url.find('?') + 1));
  std::string pair;
  while (std::getline(pairs, pair, '&')) {
    const auto equals = pair.find('=');
    // A pair without '=' uses npos for both substrings, so its name and value are both the whole
    // pair. A repeated name keeps its last value.
    query[formDecode(pair.substr(0, equals))] = formDecode(pair.substr(equals + 1));
  }
  return query;
}

std::vector<std::string> queryNames(const std::string& url) {
  std::vector<std::string> names;
  // Unlike queryOf, this keeps names raw, in their order and with repeats, so a test can check the
  // exact sequence of parameters.
  std::stringstream pairs(url.substr(url.find('?') + 1));
  std::string pair;
  while (std::getline(pairs, pair, '&')) names.push_back(pair.substr(0, pair.find('=')));
  return names;
}

bool canConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A blocking connect to the loopback either succeeds because something is accepting on the port,
  // or fails at once because nothing listens. The tests use this to prove a listener was closed.
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

std::string idToken(const json& claims) {
  // Builds a three-part token, header.payload.signature, with a fixed third part. The email cases
  // below show the relay reads only the payload segment.
  return kv::relay::base64Url(R"({"alg":"RS256"})") + "." + kv::relay::base64Url(claims.dump()) +
         ".c2ln";
}

struct DriveFile {
  std::string id;
  std::string content;
};

struct MultipartPart {
  std::string headers;
  std::string content;
};

// Splits a multipart body; empty when it is not well formed.
std::vector<MultipartPart> splitMultipart(const std::string& body, const std::string& boundary) {
  // Trace with boundary B and body "--B\r\nH1\r\n\r\nC1\r\n--B\r\nH2\r\n\r\nC2\r\n--B--\r\n". The
  // scan starts at 5, just after the first delimiter and its CRLF. The part before the next
  // "\r\n--B" splits at the blank line into H1 and C1. Then at jumps past that delimiter. Its next
  // two bytes are CRLF, not "--", so it steps over them and reads H2 and C2. At the closing
  // "--B--" it returns both parts. A part without a blank line, or a missing delimiter, yields an
  // empty result.
  std::vector<MultipartPart> parts;
  const std::string delimiter = "--" + boundary;
  if (!body.starts_with(delimiter + "\r\n") || !body.ends_with(delimiter + "--\r\n")) return {};
  std::size_t at = delimiter.size() + 2;
  while (true) {
    const auto next = body.find("\r\n" + delimiter, at);
    if (next == std::string::npos) return {};
    const std::string part = body.substr(at, next - at);
    const auto split = part.find("\r\n\r\n");
    if (split == std::string::npos) return {};
    parts.push_back({part.substr(0, split), part.substr(split + 4)});
    at = next + 2 + delimiter.size();
    if (body.compare(at, 2, "--") == 0) return parts;
    at += 2;
  }
}

// Chooses how the authorisation endpoint redirects back. Grant returns a code with the caller's
// state. Deny returns access_denied. WrongState returns a valid code but a state the relay never
// sent.
enum class Consent { Grant, Deny, WrongState };

// Google's side, reduced to what the relay asks of it. Answers 400/401 whenever a request is
// not what Google would accept, so a wrong request shows up as a failed operation.
class FakeGoogle {
 public:
  // The handler lambdas capture this. Regex routes put the captured file ID or model name in
  // request.matches[1].
  FakeGoogle() {
    server_.Get("/o/oauth2/v2/auth", [this](const auto& q, auto& r) { authorize(q, r); });
    server_.Post("/token", [this](const auto& q, auto& r) { token(q, r); });
    server_.Get("/drive/v3/files", [this](const auto& q, auto& r) { list(q, r); });
    server_.Get(R"(/drive/v3/files/([^/]+))", [this](const auto& q, auto& r) { download(q, r); });
    server_.Patch(R"(/upload/drive/v3/files/([^/]+))",
                  [this](const auto& q, auto& r) { update(q, r); });
    server_.Post("/upload/drive/v3/files", [this](const auto& q, auto& r) { create(q, r); });
    server_.Post(R"(/v1beta/models/([^/]+):generateContent)",
                 [this](const auto& q, auto& r) { gemini(q, r); });
    // Binding to any free loopback port lets tests run in parallel. base() is only meaningful
    // after this line.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~FakeGoogle() {
    // stop() must come first: listen_after_bind blocks until the server stops, so joining first
    // would never return.
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Test controls and observations; guarded by mutex.
  std::mutex mutex;
  Consent consent = Consent::Grant;
  bool issueRefresh = true;
  std::set<std::string> refreshTokens;
  std::set<std::string> revoked;
  // Keys are the kinds passed to forced(): token, list, download, patch, create and gemini.
  // authorize cannot be forced.
  std::map<std::string, int> forcedStatus;        // endpoint kind -> status to answer
  std::map<std::string, std::string> forcedBody;  // its body, when not Google's error object
  std::chrono::milliseconds tokenDelay{0};
  std::map<std::string, std::string> authorizeQuery;
  // The parameters of the last authorization_code exchange. They are recorded before validation,
  // so they are kept even when the exchange fails.
  std::map<std::string, std::string> lastExchange;
  std::vector<DriveFile> files;  // in creation order
  // Counts every request of each kind, including those answered with a forced status or refused
  // for missing authorisation.
  std::map<std::string, int> hits;
  std::vector<MultipartPart> createdParts;
  std::string lastPatchType;
  std::string geminiModel, geminiKey, geminiType, geminiBody, geminiAnswer = R"({"candidates":[]})";
  // Set on every model request, forced or not, so a test can tell when the call reached this
  // server.
  std::chrono::steady_clock::time_point geminiAt;

  void grantRefresh(const std::string& refresh) {
    std::lock_guard guard(mutex);
    refreshTokens.insert(refresh);
  }
  int hitCount(const std::string& kind) {
    std::lock_guard guard(mutex);
    return hits[kind];
  }

 private:
  using Request = httplib::Request;
  using Response = httplib::Response;

  // Counts the hit; answers a forced status instead when the test asked for one.
  bool forced(const std::string& kind, Response& response) {
    // Callers hold the mutex. The hit is counted before the forced check, so forced answers are
    // counted too. Without a forced body the answer is {"error":{"code":N}}: the error field is an
    // object, not a text.
    ++hits[kind];
    const auto it = forcedStatus.find(kind);
    if (it == forcedStatus.end()) return false;
    response.status = it->second;
    const auto body = forcedBody.find(kind);
    response.set_content(body != forcedBody.end()
                             ? body->second
                             : R"({"error":{"code":)" + std::to_string(it->second) + "}}",
                         "application/json");
    return true;
  }

  bool authorised(const Request& request, Response& response) {
    const std::string header = request.get_header_value("Authorization");
    // Only access tokens issued by the token endpoint are accepted. The 7 skips "Bearer ". A
    // refused request gets 401 with no body.
    if (header.starts_with("Bearer ") && accessTokens_.contains(header.substr(7))) return true;
    response.status = 401;
    return false;
  }

  void authorize(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    // Counted here because authorisation does not go through forced().
    ++hits["authorize"];
    authorizeQuery = {request.params.begin(), request.params.end()};
    const std::string redirect = request.get_param_value("redirect_uri");
    const std::string state = request.get_param_value("state");
    // serial_ is shared by codes, access tokens and file IDs. In a fresh server the first sign-in
    // gets code-1, then access-2 and refresh-2 from the exchange.
    const std::string code = "code-" + std::to_string(++serial_);
    // Remembers the code's PKCE challenge and redirect address, so the exchange can check both.
    challenges_[code] = {request.get_param_value("code_challenge"), redirect};
    const std::map<Consent, std::string> answers = {
        {Consent::Grant, "code=" + code + "&state=" + state},
        {Consent::Deny, "error=access_denied&state=" + state},
        {Consent::WrongState, "code=" + code + "&state=someone-else"},
    };
    // The answer goes under "/?" of the redirect address. The sign-in test checks that this
    // address has no path of its own.
    response.set_redirect(redirect + "/?" + answers.at(consent));
  }

  void token(const Request& request, Response& response) {
    // The sleep comes before the lock, so a slow token answer does not hold up other endpoints or
    // tests reading the fields.
    std::this_thread::sleep_for(tokenDelay);
    std::lock_guard guard(mutex);
    if (forced("token", response)) return;
    const auto fail = [&response](const std::string& error) {
      response.status = 400;
      response.set_content(json{{"error", error}}.dump(), "application/json");
    };
    // Client credentials are checked before the grant type, so a wrong secret fails with
    // invalid_client for both sign-in and refresh.
    if (request.get_param_value("client_id") != kClientId ||
        request.get_param_value("client_secret") != kSecret) {
      return fail("invalid_client");
    }
    const std::string grant = request.get_param_value("grant_type");
    const std::string access = "access-" + std::to_string(++serial_);
    if (grant == "authorization_code") {
      lastExchange = {request.params.begin(), request.params.end()};
      const auto issued = challenges_.find(request.get_param_value("code"));
      if (issued == challenges_.end() ||
          issued->second.first !=
              kv::relay::pkceChallenge(request.get_param_value("code_verifier")) ||
          issued->second.second != request.get_param_value("redirect_uri")) {
        return fail("invalid_grant");
      }
      // Each code can be exchanged only once. The check above also needs the verifier to hash to
      // the stored challenge and the same redirect address as in authorisation.
      challenges_.erase(issued);
      accessTokens_.insert(access);
      json answer = {{"access_token", access}, {"id_token", idToken({{"email", kEmail}})}};
      if (issueRefresh) {
        // No increment here, so the refresh token shares the access token's number, for example
        // access-2 with refresh-2.
        answer["refresh_token"] = "refresh-" + std::to_string(serial_);
        refreshTokens.insert(answer["refresh_token"]);
      }
      response.set_content(answer.dump(), "application/json");
    } else if (grant == "refresh_token") {
      const std::string refresh = request.get_param_value("refresh_token");
      // A refresh token works only if it was issued or granted and has not been revoked. A refresh
      // answer holds just a new access token.
      if (!refreshTokens.contains(refresh) || revoked.contains(refresh))
        return fail("invalid_grant");
      accessTokens_.insert(access);
      response.set_content(json{{"access_token", access}}.dump(), "application/json");
    } else {
      fail("unsupported_grant_type");
    }
  }

  void list(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    if (forced("list", response) || !authorised(request, response)) return;
    // Only this exact lookup is accepted: the sync file's name, in appDataFolder, returning IDs
    // only, oldest first, one result.
    if (request.get_param_value("q") != "name='kelvora-sync.json'" ||
        request.get_param_value("spaces") != "appDataFolder" ||
        request.get_param_value("fields") != "files(id)" ||
        request.get_param_value("orderBy") != "createdTime" ||
        request.get_param_value("pageSize") != "1") {
      response.status = 400;
      return;
    }
    json found = json::array();
    // files is kept in creation order, so returning the front one mimics orderBy createdTime with
    // pageSize 1. No files gives an empty list, not an error.
    if (!files.empty()) found.push_back({{"id", files.front().id}});
    response.set_content(json{{"files", found}}.dump(), "application/json");
  }

  // The pointer points into files and is used only within one handler call under the lock, before
  // the vector can change.
  DriveFile* fileFor(const std::string& id) {
    for (auto& file : files) {
      if (file.id == id) return &file;
    }
    return nullptr;
  }

  void download(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    if (forced("download", response) || !authorised(request, response)) return;
    DriveFile* file = fileFor(request.matches[1]);
    // A missing alt=media is answered like an unknown ID, with 404.
    if (request.get_param_value("alt") != "media" || file == nullptr) {
      response.status = 404;
      return;
    }
    response.set_content(file->content, "application/json");
  }

  void update(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    if (forced("patch", response) || !authorised(request, response)) return;
    DriveFile* file = fileFor(request.matches[1]);
    if (request.get_param_value("uploadType") != "media" || file == nullptr) {
      response.status = 404;
      return;
    }
    lastPatchType = request.get_header_value("Content-Type");
    // Replaces the content in place and records the Content-Type, so a test can check how the
    // relay labelled the upload.
    file->content = request.body;
    response.set_content(json{{"id", file->id}}.dump(), "application/json");
  }

  void create(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    if (forced("create", response) || !authorised(request, response)) return;
    const std::string type = request.get_header_value("Content-Type");
    const std::string prefix = "multipart/related; boundary=";
    // The boundary is everything after the prefix in the header. createdParts is overwritten on
    // every create request, even one that is then refused.
    createdParts = type.starts_with(prefix) && request.get_param_value("uploadType") == "multipart"
                       ? splitMultipart(request.body, type.substr(prefix.size()))
                       : std::vector<MultipartPart>{};
    // Exactly two parts are accepted, metadata then content. The metadata is not checked here;
    // tests read it from createdParts.
    if (createdParts.size() != 2) {
      response.status = 400;
      return;
    }
    // Only the second part becomes the file's content. The new file is appended, so earlier files
    // stay first in lookups.
    files.push_back({"file-" + std::to_string(++serial_), createdParts[1].content});
    response.set_content(json{{"id", files.back().id}}.dump(), "application/json");
  }

  void gemini(const Request& request, Response& response) {
    std::lock_guard guard(mutex);
    geminiAt = std::chrono::steady_clock::now();
    if (forced("gemini", response)) return;
    // No access token is needed here. The model name from the path, the key header, the content
    // type and the body are recorded for tests.
    geminiModel = request.matches[1];
    geminiKey = request.get_header_value("x-goog-api-key");
    geminiType = request.get_header_value("Content-Type");
    geminiBody = request.body;
    response.set_content(geminiAnswer, "application/json");
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  int serial_ = 0;
  std::set<std::string> accessTokens_;
  std::map<std::string, std::pair<std::string, std::string>>
      challenges_;  // code -> (challenge, redirect)
};

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and a counter give each test its own folder. remove_all clears what an
    // interrupted earlier run left.
    root_ = fs::temp_directory_path() /
            ("relay-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter_));
    fs::remove_all(root_);
    fs::create_directories(root_);
    const std::string base = fake.base();
    // The data folder is three levels under the root, so the relay has to create it. Its
    // permissions are checked later.
    config = kv::relay::makeRelayConfig(root_ / "config" / "Kelvora");
    config.endpoints = {
        .authorize = base, .token = base, .drive = base, .upload = base, .gemini = base};
    config.limits.signinWait = 15s;
    // The visitor script stands in for the browser; without a desktop session xdg-open hands
    // the address to $BROWSER.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "DBUS_SESSION_BUS_ADDRESS", "KV_VISIT_MODE"}) {
      ::unsetenv(name);
    }
    ::setenv("BROWSER", KV_TEST_VISITOR, 1);
    ::setenv("KV_VISIT_LOG", visitLog().c_str(), 1);
    ::setenv("KV_VISIT_PAGE", visitPage().c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path visitLog() const { return root_ / "visit.log"; }
  fs::path visitPage() const { return root_ / "visit.page"; }
  fs::path tokenFile() const { return config.dataDir / "drive-token.json"; }

  std::string run(const std::string& op, const json& arg = json::object()) {
    // driveOp returns the reply as JSON text. Tests compare that text exactly, so field order and
    // spacing count.
    return kv::relay::driveOp(config, op, arg.dump());
  }
  json runJson(const std::string& op, const json& arg = json::object()) {
    return json::parse(run(op, arg));
  }
  static json credentials() { return {{"cid", kClientId}, {"sec", kSecret}}; }
  json withText(const std::string& text) {
    json arg = credentials();
    arg["text"] = text;
    return arg;
  }

  // A signed-in account without going through the browser.
  void storeToken(const std::string& refresh) {
    // The refresh token must also be known to the server, or the first refresh fails with
    // invalid_grant. The file has the same email and refresh fields that sign-in stores.
    fake.grantRefresh(refresh);
    fs::create_directories(config.dataDir);
    std::ofstream(tokenFile()) << json{{"email", kEmail}, {"refresh", refresh}}.dump();
  }

  // Declared before config, so the server is built first and destroyed last.
  FakeGoogle fake;
  kv::relay::RelayConfig config;

 private:
  fs::path root_;
  // inline lets the static counter be defined inside the class. It starts at 0 for each process.
  static inline int counter_ = 0;
};

// ---- Encodings ----

TEST(RelayEncoding, Base64UrlIsUnpaddedWithTheUrlAlphabet) {
  // Sizes 0 to 4 give 0, 2, 3, 4 and 6 characters, with no '=' padding. "-_-_" checks that '-' and
  // '_' replace '+' and '/'. 48 zero bytes give 48 × 4 / 3 = 64 'A's.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"\xfb\xff\xbf", "-_-_"},
      {std::string(48, '\0'), std::string(64, 'A')},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(kv::relay::base64Url(bytes), expected);
}

TEST(RelayEncoding, PkceChallengeIsTheS256OfTheVerifier) {
  // The worked example of the PKCE standard.
  EXPECT_EQ(kv::relay::pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(RelayEncoding, EmailComesFromTheIdTokenPayload) {
  // Trailing "==" after the payload, a missing signature part, an email that is not a string, no
  // email, a character outside base64url, a payload that is not JSON, no dots and empty input. The
  // last six all give an empty email.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {idToken({{"email", "a@b.eg"}, {"sub", "1"}}), "a@b.eg"},
      {"x." + kv::relay::base64Url(R"({"email":"p@q.eg"})") + "==.sig", "p@q.eg"},
      {"x." + kv::relay::base64Url(R"({"email":"no-signature@q.eg"})"), "no-signature@q.eg"},
      {idToken({{"email", 42}}), ""},
      {idToken({{"sub", "1"}}), ""},
      {"x.not*base64.sig", ""},
      {"x." + kv::relay::base64Url("not json") + ".sig", ""},
      {"no-dots-at-all", ""},
      {"", ""},
  };
  for (const auto& [token, email] : cases)
    EXPECT_EQ(kv::relay::emailFromIDToken(token), email) << token;
}

// ---- Endpoint settings ----

TEST(RelayConfig, OnlyHttpsOrTheLoopbackIsAnAllowedBase) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://oauth2.googleapis.com", true},
      {"https://proxy.example.com:8443/google", true},
      {"http://127.0.0.1", true},
      {"http://127.0.0.1:5000", true},
      {"http://127.0.0.1:5000/base", true},
      {"http://example.com", false},
      {"http://127.0.0.1.evil.example", false},
      {"http://127.0.0.1@evil.example", false},
      {"http://127.0.0.1:", false},
      {"http://127.0.0.1:80x", false},
      {"https://", false},
      {"https://:443", false},
      {"https://user@evil.example", false},
      {"https://host/with space", false},
      {"https://host/?q", false},
      {"ftp://127.0.0.1", false},
      {"", false},
  };
  for (const auto& [base, allowed] : cases)
    EXPECT_EQ(kv::relay::isAllowedBase(base), allowed) << base;
}

#if KELVORA_TEST_HOOKS
TEST(RelayConfig, EnvironmentReplacesOnlyWithAllowedBases) {
  const std::map<std::string, std::string> environment = {
      {kv::relay::kAuthorizeBaseVar, "http://127.0.0.1:9000/"},
      {kv::relay::kTokenBaseVar, "http://token.example.com"},
      {kv::relay::kDriveBaseVar, "https://drive.example.com"},
      {kv::relay::kGeminiBaseVar, "ftp://127.0.0.1"},
  };
  auto config = kv::relay::makeRelayConfig("/data");
  // The lookup gives nullptr for names that are not set, so those endpoints keep their defaults.
  // No variable is set for upload here.
  kv::relay::applyEndpointOverrides(config.endpoints, [&](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
  const kv::relay::Endpoints defaults;
  // The trailing '/' is removed. The http token base is not loopback and the ftp model base is not
  // allowed, so both keep their defaults.
  EXPECT_EQ(config.endpoints.authorize, "http://127.0.0.1:9000");
  EXPECT_EQ(config.endpoints.token, defaults.token);
  EXPECT_EQ(config.endpoints.drive, "https://drive.example.com");
  EXPECT_EQ(config.endpoints.upload, defaults.upload);
  EXPECT_EQ(config.endpoints.gemini, defaults.gemini);
  EXPECT_EQ(config.dataDir, fs::path("/data"));
  for (const std::string& base :
       {defaults.authorize, defaults.token, defaults.drive, defaults.upload, defaults.gemini}) {
    EXPECT_TRUE(base.starts_with("https://")) << base;
  }
}
#endif

// ---- Sign-in ----

TEST_F(RelayTest, SignInThroughTheBrowserStoresTheTokenOwnerOnly) {
  // The call blocks through the whole browser round trip. The visitor script follows the redirect,
  // and only then does the reply come.
  EXPECT_EQ(run("signin", credentials()),
            R"({"email":"owner@example.com","ok":true,"signed":true})");

  const std::string url = awaitFile(visitLog());
  ASSERT_TRUE(url.starts_with(fake.base() + "/o/oauth2/v2/auth?")) << url;
  const std::vector<std::string> sorted = {"access_type",           "client_id", "code_challenge",
                                           "code_challenge_method", "prompt",    "redirect_uri",
                                           "response_type",         "scope",     "state"};
  // Comparing with the sorted list checks three things at once: exactly these nine parameters,
  // each once, in alphabetical order.
  EXPECT_EQ(queryNames(url), sorted);
  std::map<std::string, std::string> query, exchange;
  {
    std::lock_guard guard(fake.mutex);
    query = fake.authorizeQuery;
    exchange = fake.lastExchange;
  }
  EXPECT_EQ(query["access_type"], "offline");
  EXPECT_EQ(query["client_id"], kClientId);
  EXPECT_EQ(query["code_challenge_method"], "S256");
  EXPECT_EQ(query["prompt"], "consent");
  EXPECT_EQ(query["response_type"], "code");
  EXPECT_EQ(query["scope"], kScopes);
  EXPECT_EQ(query["state"].size(), 22u);
  // 43 characters is the unpadded base64url length of a 32-byte SHA-256 digest: 32 × 8 / 6 rounds
  // up to 43.
  EXPECT_EQ(query["code_challenge"].size(), 43u);
  const std::string redirect = query["redirect_uri"];
  ASSERT_TRUE(redirect.starts_with("http://127.0.0.1:")) << redirect;
  const int port = std::stoi(redirect.substr(17));
  EXPECT_EQ(redirect, "http://127.0.0.1:" + std::to_string(port));  // no path
  // The stand-in checked the verifier against the challenge; here its form.
  EXPECT_EQ(exchange["code_verifier"].size(), 64u);
  // The verifier uses only the base64url alphabet, with no '.' or '~'.
  EXPECT_EQ(exchange["code_verifier"].find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(exchange["redirect_uri"], redirect);

  const std::string page = awaitFile(visitPage());
  EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  EXPECT_NE(page.find("تم تسجيل الدخول"), std::string::npos);
  EXPECT_NE(page.find("ارجع لبرنامج كلفورا. تقدر تقفل الصفحة دي."), std::string::npos);
  EXPECT_NE(page.find("dir=\"rtl\""), std::string::npos);
  // The loopback port from the redirect address must refuse connections once sign-in has answered.
  EXPECT_FALSE(canConnect(port)) << "the loopback listener must be closed after sign-in";

  const json stored = json::parse(readFile(tokenFile()));
  EXPECT_EQ(stored["email"], kEmail);
  EXPECT_TRUE(stored["refresh"].get<std::string>().starts_with("refresh-"));
  // The token file is 0600 and the data folder 0700. No temporary file is left beside the token.
  EXPECT_EQ(fs::status(tokenFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(config.dataDir).permissions(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(fs::path(tokenFile()).concat(".tmp")));
  EXPECT_EQ(run("status"), R"({"email":"owner@example.com","ok":true,"signed":true})");
}

TEST_F(RelayTest, SignInRefusalsAnswerTheFailurePage) {
  struct Case {
    const char* name;
    Consent consent;
    std::string secret;
    bool issueRefresh;
    std::string reply;
    bool failurePage;
  };
  const std::vector<Case> cases = {
      {"refused", Consent::Deny, kSecret, true, R"({"err":"denied","ok":false})", true},
      {"wrong state", Consent::WrongState, kSecret, true, R"({"err":"denied","ok":false})", true},
      {"wrong secret", Consent::Grant, "other", true,
       R"({"err":"token:invalid_client","ok":false})", false},
      {"no refresh token", Consent::Grant, kSecret, false, R"({"err":"no_refresh","ok":false})",
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Removes the last round's page so awaitFile waits for this round's answer.
    fs::remove(visitPage());
    {
      std::lock_guard guard(fake.mutex);
      fake.consent = test.consent;
      fake.issueRefresh = test.issueRefresh;
    }
    // The reply carries the failure. The page depends only on the redirect: a code with the right
    // state gets the success text even when the later exchange fails, as with the wrong secret or
    // no refresh token.
    EXPECT_EQ(run("signin", {{"cid", kClientId}, {"sec", test.secret}}), test.reply);
    const std::string page = awaitFile(visitPage());
    EXPECT_EQ(page.find("ما تمش تسجيل الدخول") != std::string::npos, test.failurePage);
    EXPECT_EQ(page.find("تم تسجيل الدخول") != std::string::npos, !test.failurePage);
    // A failed sign-in never leaves a token file.
    EXPECT_FALSE(fs::exists(tokenFile()));
    EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
  }
}

TEST_F(RelayTest, SignInWithoutClientSettingsOpensNoBrowser) {
  const std::vector<json> args = {
      {{"cid", kClientId}, {"sec", ""}},
      {{"cid", ""}, {"sec", kSecret}},
      {{"cid", kClientId}},
      {{"cid", kClientId}, {"sec", 7}},
  };
  for (const json& arg : args) {
    // An empty or missing secret or client ID, or a secret that is not a text, is refused before
    // anything starts, as is an argument that is not JSON.
    EXPECT_EQ(run("signin", arg), R"({"err":"missing_config","ok":false})") << arg.dump();
  }
  EXPECT_EQ(kv::relay::driveOp(config, "signin", "{not json"),
            R"({"err":"missing_config","ok":false})");
  // Gives a browser launch that was wrongly started time to write the log before checking that
  // none was written.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(fs::exists(visitLog()));
  EXPECT_EQ(fake.hitCount("authorize"), 0);
}

TEST_F(RelayTest, SignInGivesUpAfterTheWaitAndClosesTheListener) {
  ::setenv("KV_VISIT_MODE", "ignore", 1);
  config.limits.signinWait = 300ms;
  EXPECT_EQ(run("signin", credentials()), R"({"err":"timeout","ok":false})");
  const auto redirect = queryOf(awaitFile(visitLog()))["redirect_uri"];
  ASSERT_FALSE(redirect.empty());
  // Even after a timeout, the listener on the redirect port is closed.
  EXPECT_FALSE(canConnect(std::stoi(redirect.substr(17))));
  EXPECT_FALSE(fs::exists(tokenFile()));
}

// ---- Token store ----

TEST_F(RelayTest, StatusAndSignOutReadAndClearTheStore) {
  EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
  storeToken("refresh-a");
  EXPECT_EQ(run("status"), R"({"email":"owner@example.com","ok":true,"signed":true})");
  EXPECT_EQ(run("signout"), R"({"ok":true})");
  // Signing out rewrites the store with empty fields rather than deleting it.
  EXPECT_EQ(json::parse(readFile(tokenFile())), json({{"email", ""}, {"refresh", ""}}));
  EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
  EXPECT_EQ(fs::status(tokenFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "rewriting narrows a file that was readable by others";
  // A store that is not valid JSON reads as signed out, not as an error.
  std::ofstream(tokenFile()) << "{broken";
  EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
}

TEST_F(RelayTest, AStoreThatCannotBeWrittenIsNeverReportedAsDone) {
  fs::create_directories(config.dataDir.parent_path());
  // With a regular file where the data folder should be, the folder cannot be created. Sign-in and
  // sign-out then fail with token_store, while status still reports signed out.
  std::ofstream(config.dataDir) << "a file where the folder should be";
  EXPECT_EQ(run("signin", credentials()), R"({"err":"token_store","ok":false})");
  EXPECT_EQ(run("signout"), R"({"err":"token_store","ok":false})");
  EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
}

// ---- Drive ----

TEST_F(RelayTest, FirstPutCreatesTheSyncFileAndLaterPutsUpdateIt) {
  storeToken("refresh-a");
  // With no file in the list, get reports found false, not an error.
  EXPECT_EQ(run("get", credentials()), R"({"found":false,"ok":true})");

  const std::string first = R"({"v":1,"note":"فاتورة"})";
  EXPECT_EQ(run("put", withText(first)), R"({"ok":true})");
  {
    std::lock_guard guard(fake.mutex);
    ASSERT_EQ(fake.files.size(), 1u);
    EXPECT_EQ(fake.files[0].content, first);
    ASSERT_EQ(fake.createdParts.size(), 2u);
    EXPECT_EQ(fake.createdParts[0].headers, "Content-Type: application/json; charset=UTF-8");
    EXPECT_EQ(fake.createdParts[1].headers, "Content-Type: application/json; charset=UTF-8");
    // The metadata part names the sync file and puts it in appDataFolder. The content part holds
    // the text unchanged.
    EXPECT_EQ(json::parse(fake.createdParts[0].content),
              json({{"name", "kelvora-sync.json"}, {"parents", {"appDataFolder"}}}));
  }
  EXPECT_EQ(runJson("get", credentials()), json({{"found", true}, {"ok", true}, {"text", first}}));

  const std::string second = R"({"v":2})";
  EXPECT_EQ(run("put", withText(second)), R"({"ok":true})");
  EXPECT_EQ(run("get", credentials()), R"({"found":true,"ok":true,"text":"{\"v\":2}"})");
  // Exactly one create and one patch: the second put found the file and updated it.
  EXPECT_EQ(fake.hitCount("create"), 1);
  EXPECT_EQ(fake.hitCount("patch"), 1);
  std::lock_guard guard(fake.mutex);
  EXPECT_EQ(fake.files.size(), 1u);
  EXPECT_EQ(fake.lastPatchType, "application/json; charset=UTF-8");
}

TEST_F(RelayTest, TheEarliestCreatedOfSeveralFilesIsUsed) {
  storeToken("refresh-a");
  {
    std::lock_guard guard(fake.mutex);
    // The lookup returns the front entry, so "older" counts as the earliest created.
    fake.files = {{"older", "first"}, {"newer", "second"}};
  }
  EXPECT_EQ(runJson("get", credentials())["text"], "first");
  EXPECT_EQ(run("put", withText("third")), R"({"ok":true})");
  std::lock_guard guard(fake.mutex);
  EXPECT_EQ(fake.files[0].content, "third");
  EXPECT_EQ(fake.files[1].content, "second");
}

TEST_F(RelayTest, RevokedGrantClearsTheTokenAndSignsOut) {
  storeToken("refresh-a");
  {
    std::lock_guard guard(fake.mutex);
    fake.revoked.insert("refresh-a");
  }
  // The refresh is refused with invalid_grant, so the relay clears the stored refresh token and
  // answers signed_out.
  EXPECT_EQ(run("get", credentials()), R"({"err":"signed_out","ok":false})");
  EXPECT_EQ(json::parse(readFile(tokenFile()))["refresh"], "");
  EXPECT_EQ(run("status"), R"({"email":"","ok":true,"signed":false})");
  const int tokenCalls = fake.hitCount("token");
  EXPECT_EQ(run("put", withText("x")), R"({"err":"signed_out","ok":false})");
  // With an empty refresh token, put fails locally without asking for an access token.
  EXPECT_EQ(fake.hitCount("token"), tokenCalls) << "signed out: no request to Google";
}

TEST_F(RelayTest, DriveAndTokenFailuresAreReplies) {
  struct Case {
    const char* name;
    std::string kind;
    int status;
    std::string op;
    std::string err;
    bool keepsToken;
    std::string body = {};
  };
  // A token error with no error field gives token_error. A non-text error is answered as its JSON
  // text. Drive statuses become drive_N. An unparsable lookup, or one without an ID, gives
  // drive_reply, so no second file is created.
  const std::vector<Case> cases = {
      {"token answer without an error field", "token", 500, "get", "token_error", true,
       "<html>busy</html>"},
      {"token error that is not a text", "token", 400, "put", R"({"code":400})", true},
      {"lookup refused", "list", 403, "get", "drive_403", true},
      {"download failed", "download", 404, "get", "drive_404", true},
      {"update failed", "patch", 500, "put", "drive_500", true},
      {"lookup before an unknown operation", "list", 503, "sweep", "drive_503", true},
      // A garbled lookup is not "no file yet": creating one would hide the data from every
      // later lookup, which finds the earliest file.
      {"garbled lookup", "list", 200, "put", "drive_reply", true, "<html>proxy</html>"},
      {"lookup entry without an id", "list", 200, "put", "drive_reply", true, R"({"files":[{}]})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    storeToken("refresh-a");
    {
      std::lock_guard guard(fake.mutex);
      fake.files = {{"file-x", "content"}};
      // Replacing the whole map drops the previous case's forced status. forcedBody is cleared so
      // a body meant for one case does not leak into the next.
      fake.forcedStatus = {{test.kind, test.status}};
      fake.forcedBody.clear();
      if (!test.body.empty()) fake.forcedBody[test.kind] = test.body;
    }
    EXPECT_EQ(runJson(test.op, withText("new")), json({{"err", test.err}, {"ok", false}}));
    // Every failure keeps the stored refresh token, and the existing file's content stays as it
    // was.
    EXPECT_EQ(json::parse(readFile(tokenFile()))["refresh"] == "refresh-a", test.keepsToken);
    std::lock_guard guard(fake.mutex);
    ASSERT_EQ(fake.files.size(), 1u);
    EXPECT_EQ(fake.files[0].content, "content");
  }
  std::lock_guard guard(fake.mutex);
  fake.forcedStatus.clear();
}

TEST_F(RelayTest, FailedCreationIsAReply) {
  storeToken("refresh-a");
  {
    std::lock_guard guard(fake.mutex);
    fake.forcedStatus = {{"create", 507}};
  }
  EXPECT_EQ(run("put", withText("x")), R"({"err":"drive_507","ok":false})");
}

TEST_F(RelayTest, OtherTokenErrorsKeepTheToken) {
  storeToken("refresh-a");
  // A failed refresh with a wrong secret answers the bare error, without the "token:" prefix that
  // sign-in adds, and signs nobody out.
  EXPECT_EQ(run("get", {{"cid", kClientId}, {"sec", "wrong"}}),
            R"({"err":"invalid_client","ok":false})");
  EXPECT_EQ(run("status"), R"({"email":"owner@example.com","ok":true,"signed":true})");
}

TEST_F(RelayTest, UnknownOperations) {
  // Without a stored token, the signed_out check comes before the operation name is checked.
  EXPECT_EQ(run("sweep", credentials()), R"({"err":"signed_out","ok":false})");
  storeToken("refresh-a");
  EXPECT_EQ(run("sweep", credentials()), R"({"err":"bad_op","ok":false})");
  // One list hit: the file lookup ran before the unknown operation was refused.
  EXPECT_EQ(fake.hitCount("list"), 1) << "the lookup runs before the operation is refused";
}

// ---- Transport ----

TEST_F(RelayTest, TransportFailuresAndTimeLimitsAnswerTheLibraryText) {
  storeToken("refresh-a");
  {
    std::lock_guard guard(fake.mutex);
    // The answer takes 1500 ms but the token limit is 300 ms. The check below uses 1400 ms, so the
    // call must end at its own limit, not when the answer arrives.
    fake.tokenDelay = 1500ms;
  }
  config.limits.token = 300ms;
  const auto started = std::chrono::steady_clock::now();
  const json slow = runJson("get", credentials());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
  EXPECT_EQ(slow["ok"], false);
  EXPECT_EQ(slow["err"], "Timeout was reached");
  {
    std::lock_guard guard(fake.mutex);
    fake.tokenDelay = 0ms;
  }

  // Nothing listens on port 1 of the loopback, so the connection is refused. The transport's own
  // error text becomes err.
  config.endpoints.gemini = "http://127.0.0.1:1";
  const json refused = runJson("gem", {{"key", "k"}, {"model", "gemini-x"}, {"text", "{}"}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["err"], "Couldn't connect to server");
}

// ---- Gemini ----

TEST_F(RelayTest, ModelCallRelaysTheBody) {
  const std::string body = R"({"contents":[{"parts":[{"text":"لخص الحساب"}]}]})";
  // The reply's text is the model answer body, unchanged. The key goes in the x-goog-api-key
  // header and the model in the path.
  EXPECT_EQ(run("gem", {{"key", "key-1"}, {"model", "gemini-2.5-flash"}, {"text", body}}),
            R"({"ok":true,"text":"{\"candidates\":[]}"})");
  std::lock_guard guard(fake.mutex);
  EXPECT_EQ(fake.geminiModel, "gemini-2.5-flash");
  EXPECT_EQ(fake.geminiKey, "key-1");
  EXPECT_EQ(fake.geminiType, "application/json; charset=UTF-8");
  EXPECT_EQ(fake.geminiBody, body);
}

TEST_F(RelayTest, ModelCallRefusesBadInputWithoutARequest) {
  // An empty or missing key gives missing_key. A model name with a space, '/', '.', '?' or
  // non-ASCII letters, an empty name or one longer than 60 characters gives bad_model. A key with
  // CRLF is refused as a header value. None of these reach the server.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"key", ""}, {"model", "gemini-x"}}, "missing_key"},
      {{{"model", "gemini-x"}}, "missing_key"},
      {{{"key", "k"}, {"model", "gemini x"}}, "bad_model"},
      {{{"key", "k"}, {"model", std::string(61, 'a')}}, "bad_model"},
      {{{"key", "k"}, {"model", ""}}, "bad_model"},
      {{{"key", "k"}, {"model", "../files"}}, "bad_model"},
      {{{"key", "k"}, {"model", "gemini?x=1"}}, "bad_model"},
      {{{"key", "k"}, {"model", "نموذج"}}, "bad_model"},
      {{{"key", "k\r\nX-Injected: 1"}, {"model", "m"}}, "bad header value"},
  };
  for (const auto& [arg, err] : cases) {
    EXPECT_EQ(runJson("gem", arg), json({{"err", err}, {"ok", false}})) << arg.dump();
  }
  // forced() counts every model request, so zero hits means no request was sent.
  EXPECT_EQ(fake.hitCount("gemini"), 0);
  // 60 characters is the longest name accepted.
  EXPECT_EQ(runJson("gem", {{"key", "k"}, {"model", std::string(60, 'a')}})["ok"], true);
}

TEST_F(RelayTest, ModelCallFailures) {
  {
    std::lock_guard guard(fake.mutex);
    fake.forcedStatus = {{"gemini", 429}};
  }
  EXPECT_EQ(run("gem", {{"key", "k"}, {"model", "m"}}), R"({"err":"gem_429","ok":false})");
  {
    std::lock_guard guard(fake.mutex);
    fake.forcedStatus.clear();
    fake.geminiAnswer = "broken \xff\xfe text";
  }
  // A body that is not UTF-8 still gives a readable reply.
  const json answer = runJson("gem", {{"key", "k"}, {"model", "m"}});
  EXPECT_EQ(answer["ok"], true);
  // Each of the two invalid bytes becomes U+FFFD, whose UTF-8 form is EF BF BD, so the reply is
  // still valid JSON text.
  EXPECT_EQ(answer["text"], "broken \xEF\xBF\xBD\xEF\xBF\xBD text");
}

// ---- Background delivery ----

TEST_F(RelayTest, OneOperationAtATimeAndRepliesCarryTheirId) {
  ::setenv("KV_VISIT_MODE", "ignore", 1);
  // Sign-in never completes in this mode, so it holds the relay's single lock for the full 600 ms.
  config.limits.signinWait = 600ms;
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> delivered;
  std::promise<void> both;
  const auto deliver = [&](std::string id, std::string answer) {
    std::lock_guard guard(mutex);
    delivered.emplace_back(std::move(id), std::move(answer));
    // Fires exactly once, when the second answer arrives.
    if (delivered.size() == 2) both.set_value();
  };
  kv::TaskGroup tasks;
  auto bound = kv::relay::driveBinding(tasks, config, deliver);
  const auto started = std::chrono::steady_clock::now();
  // nullopt means the answer comes later through deliver, tagged with the ID "7".
  EXPECT_EQ(bound({"signin", credentials().dump(), "7"}), std::nullopt);
  // Once the browser is asked to open, the sign-in holds the lock and waits for it.
  const auto askDeadline = std::chrono::steady_clock::now() + 5s;
  // The model call starts only after the browser was asked to open, so it is sure to be queued
  // behind the sign-in.
  while (!fs::exists(visitLog()) && std::chrono::steady_clock::now() < askDeadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(fs::exists(visitLog()));
  kv::relay::startDriveOp(tasks, config, "gem", json{{"key", "k"}, {"model", "m"}}.dump(), "8",
                          deliver);
  ASSERT_EQ(both.get_future().wait_for(5s), std::future_status::ready);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"7", R"({"err":"timeout","ok":false})"},
      {"8", R"({"ok":true,"text":"{\"candidates\":[]}"})"},
  };
  // Each task delivers after releasing the lock, so the two deliveries may arrive either way.
  std::sort(delivered.begin(), delivered.end());
  EXPECT_EQ(delivered, expected);
  std::lock_guard guard(fake.mutex);
  // The model request reached the server no sooner than 600 ms after the start, so it waited for
  // the sign-in to give up the lock.
  EXPECT_GE(fake.geminiAt - started, 600ms) << "the model call waited for the sign-in";
}

// ---- Closing the host ----

// Closing never waits for a sign-in or a request: stopping the tasks ends both at once.
TEST_F(RelayTest, StoppingEndsASignInWaitAndARequestInFlight) {
  ::setenv("KV_VISIT_MODE", "ignore", 1);  // the user never finishes in the browser
  // 240 s and a 3 s token delay are far beyond the stop limits used, so success shows that
  // stopping ended both operations early.
  config.limits.signinWait = 240s;
  storeToken("1//refresh");
  fake.tokenDelay = 3s;  // the Drive call is still waiting for its token
  std::mutex mutex;
  std::map<std::string, std::string> delivered;
  const auto deliver = [&](std::string id, std::string answer) {
    std::lock_guard guard(mutex);
    delivered[id] = std::move(answer);
  };
  kv::TaskGroup signin;
  kv::TaskGroup drive;
  kv::relay::startDriveOp(signin, config, "signin", credentials().dump(), "s", deliver);
  const auto askDeadline = std::chrono::steady_clock::now() + 5s;
  while (!fs::exists(visitLog()) && std::chrono::steady_clock::now() < askDeadline) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(fs::exists(visitLog()));
  // stop returns true when the tasks ended within the limit. The sign-in is answered with
  // cancelled.
  EXPECT_TRUE(signin.stop(10s));
  // The listener is gone with the sign-in, and another one may start later.
  kv::relay::startDriveOp(drive, config, "get", credentials().dump(), "g", deliver);
  // The 200 ms pause is shorter than the 3 s token delay, so the token request is still waiting
  // when the drive tasks are stopped.
  std::this_thread::sleep_for(200ms);  // the token request is on its way
  EXPECT_TRUE(drive.stop(10s));

  std::lock_guard guard(mutex);
  // Each operation is answered exactly once, with cancelled, under its own ID.
  EXPECT_EQ(delivered, (std::map<std::string, std::string>{
                           {"g", R"({"err":"cancelled","ok":false})"},
                           {"s", R"({"err":"cancelled","ok":false})"},
                       }));
}

}  // namespace
