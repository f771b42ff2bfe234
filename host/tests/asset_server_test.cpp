/*
 * Tests AssetServer, which serves a web tree over loopback HTTP: the embedded tree, or the
 * installed tree that upd::ActiveDir picks from the update folder. ServedTree builds a small ZIP
 * as the embedded tree, starts a server on a port the system picks, and lets each test write
 * "active.json" and installed folders into a fresh temporary update folder. The cases cover tree
 * selection, content types, Host checks, methods, body and header sizes, escapes through encoded
 * names, doubled slashes and symbolic links, request time limits and stopping. Every answer must
 * carry "no-store, max-age=0". RawConnection sends requests as raw bytes.
 */
#include "src/asset_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "src/embedded_tree.h"
#include "src/upd.h"
#include "support/test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A record selects its installed tree only with a vc greater than this, so 188 leaves the embedded
// tree and 189 selects "189".
constexpr long long kEmbeddedCode = 188;

// Only entries under "web/" form the tree. The archive's "drive-token.json" and "other/secret.txt"
// lie outside that root, and no request may reach them.
std::unique_ptr<EmbeddedTree> embeddedTree(const std::string& archive) {
  return EmbeddedTree::open(
      std::span(reinterpret_cast<const std::byte*>(archive.data()), archive.size()), "web/");
}

// A running server over a small embedded tree and an update folder the test arranges.
class ServedTree {
 public:
  // By default activeDir is upd::ActiveDir over this object's update folder, and a test may pass
  // its own to inject a fault. requestTime bounds how long a request may take to arrive.
  explicit ServedTree(std::function<fs::path()> activeDir = {},
                      std::chrono::milliseconds requestTime = std::chrono::seconds(10))
      : archive_(test::makeZip({{"web/index.html", "embedded page"},
                                {"web/app.js", "embedded script"},
                                {"web/cairo.woff", "font"},
                                {"web/ocr/index.html", "embedded ocr page"},
                                {"web/ocr/eng.traineddata", "data"},
                                {"web/ocr/ara.traineddata.gz", "packed data"},
                                {"web/ocr/core.wasm", "engine"},
                                {"web/pdf/LICENSE.txt", "licence"},
                                {"web/pdf/pdf.worker.mjs", "worker"},
                                {"drive-token.json", "TOKEN"},
                                {"other/secret.txt", "outside the tree"}})),
        tree_(embeddedTree(archive_)) {
    // The lambda gets its own copy of the path instead of referring to this object.
    const fs::path updates = updates_.path();
    server_ = std::make_unique<AssetServer>(AssetServerOptions{
        .version = "2.17.128",
        .embedded = tree_.get(),
        .activeDir = activeDir ? std::move(activeDir)
                               : [updates] { return upd::ActiveDir(updates, kEmbeddedCode); },
        .requestTime = requestTime,
    });
    // The port the system chose is kept for requests and for the Host header tests.
    port_ = server_->listenOnAnyPort("127.0.0.1");
    server_->start();
  }

  test::HttpAnswer get(const std::string& path,
                       const std::vector<std::string>& headers = {}) const {
    return test::httpGet("http://127.0.0.1:" + std::to_string(port_) + path, headers);
  }
  const fs::path& updates() const { return updates_.path(); }
  int port() const { return port_; }

 private:
  // Members are destroyed in reverse order, so server_ stops before the tree, the archive and the
  // update folder it reads are gone.
  test::TempDir updates_;
  std::string archive_;
  std::unique_ptr<EmbeddedTree> tree_;
  std::unique_ptr<AssetServer> server_;
  int port_ = -1;
};

struct SelectionCase {
  const char* name;
  const char* activeJson;  // nullptr: no record at all
  // Runs after the record is written and lays out the installed folders.
  std::function<void(const fs::path& updates)> arrange;
  const char* expectedPage;
};

class TreeSelection : public testing::TestWithParam<SelectionCase> {};

// "/" and "/index.html" must give the same page, as HTML, and it must never be cached.
TEST_P(TreeSelection, ServesTheTreeTheStateRecordSelects) {
  const SelectionCase& c = GetParam();
  ServedTree served;
  if (c.activeJson != nullptr) test::writeText(served.updates() / "active.json", c.activeJson);
  if (c.arrange) c.arrange(served.updates());

  for (const char* path : {"/", "/index.html"}) {
    const auto answer = served.get(path);
    EXPECT_EQ(answer.status, 200) << path;
    EXPECT_EQ(answer.body, c.expectedPage) << path;
    EXPECT_EQ(answer.cacheControl, "no-store, max-age=0") << path;
    EXPECT_EQ(answer.contentType, "text/html; charset=utf-8") << path;
  }
}

// installed(vc) returns an arrange step that writes "<vc>/index.html" holding "installed page".
const auto installed = [](long long vc) {
  return [vc](const fs::path& updates) {
    test::writeText(updates / std::to_string(vc) / "index.html", "installed page");
  };
};

// Each case names its expected page. Equal codes keep the embedded tree. An unconfirmed record
// still selects its tree, since tries and ok play no part in the choice. A vc given as a string, a
// folder without an index.html, and an index.html that is a folder all fall back to the embedded
// tree.
INSTANTIATE_TEST_SUITE_P(
    AssetServer, TreeSelection,
    testing::Values(
        SelectionCase{"NoRecord", nullptr, installed(189), "embedded page"},
        SelectionCase{"SameCodeAsEmbedded", R"({"vc":188,"ver":"x","tries":0,"ok":true})",
                      installed(188), "embedded page"},
        SelectionCase{"NewerCodeUnconfirmed", R"({"vc":189,"ver":"x","tries":2,"ok":false})",
                      installed(189), "installed page"},
        SelectionCase{
            "FolderWithoutIndex", R"({"vc":189})",
            [](const fs::path& updates) { test::writeText(updates / "189" / "app.js", "x"); },
            "embedded page"},
        SelectionCase{
            "IndexIsADirectory", R"({"vc":189})",
            [](const fs::path& updates) { fs::create_directories(updates / "189" / "index.html"); },
            "embedded page"},
        SelectionCase{"UnreadableRecord", "{not json", installed(189), "embedded page"},
        SelectionCase{"CodeOfWrongType", R"({"vc":"189"})", installed(189), "embedded page"}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// The record is read for each request: writing or removing "active.json" changes the next answer
// without a restart.
TEST(AssetServer, SelectionFollowsTheRecordOnEveryRequest) {
  ServedTree served;
  installed(189)(served.updates());
  EXPECT_EQ(served.get("/index.html").body, "embedded page");
  test::writeText(served.updates() / "active.json", R"({"vc":189})");
  EXPECT_EQ(served.get("/index.html").body, "installed page");
  fs::remove(served.updates() / "active.json");
  EXPECT_EQ(served.get("/index.html").body, "embedded page");
}

// The embedded tree has "app.js", but with an installed tree active only that tree is searched, so
// the answer is 404.
TEST(AssetServer, InstalledTreeHasNoFallbackToEmbeddedFiles) {
  ServedTree served;
  installed(189)(served.updates());
  test::writeText(served.updates() / "active.json", R"({"vc":189})");
  const auto answer = served.get("/app.js");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.cacheControl, "no-store, max-age=0");
}

struct PathCase {
  const char* path;
  int status;
  const char* body;
  const char* contentType;
};

class Paths : public testing::TestWithParam<PathCase> {};

// The same no-store header comes with 200 and 404 alike.
TEST_P(Paths, AnswerWithNoStoreWhateverTheOutcome) {
  const PathCase& c = GetParam();
  ServedTree served;
  const auto answer = served.get(c.path);
  EXPECT_EQ(answer.status, c.status);
  EXPECT_EQ(answer.cacheControl, "no-store, max-age=0");
  if (c.body != nullptr) EXPECT_EQ(answer.body, c.body);
  if (c.contentType != nullptr) EXPECT_EQ(answer.contentType, c.contentType);
}

// "/__ver" answers the version whatever the query. "/__ver/" is an ordinary path lookup that finds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    AssetServer, Paths,
    testing::Values(PathCase{"/__ver", 200, "2.17.128", nullptr},
                    PathCase{"/__ver?x=1", 200, "2.17.128", nullptr},
                    PathCase{"/__ver/", 404, nullptr, nullptr},
                    PathCase{"/app.js", 200, "embedded script", "text/javascript; charset=utf-8"},
                    PathCase{"/cairo.woff", 200, "font", "font/woff"},
                    PathCase{"/ocr/eng.traineddata", 200, "data", "application/octet-stream"},
                    // The engine refuses a worker, a module or a WebAssembly core served as
                    // octet-stream.
                    PathCase{"/ocr/core.wasm", 200, "engine", "application/wasm"},
                    PathCase{"/ocr/ara.traineddata.gz", 200, "packed data", "application/gzip"},
                    PathCase{"/pdf/LICENSE.txt", 200, "licence", "text/plain; charset=utf-8"},
                    PathCase{"/pdf/pdf.worker.mjs", 200, "worker",
                             "text/javascript; charset=utf-8"},
                    PathCase{"/missing.js", 404, nullptr, nullptr},
                    PathCase{"/ocr/", 200, "embedded ocr page", "text/html; charset=utf-8"},
                    PathCase{"/../other/secret.txt", 404, nullptr, nullptr},
                    PathCase{"/%2e%2e/other/secret.txt", 404, nullptr, nullptr}));

// The version comes from the server's options, not from the record's "ver".
TEST(AssetServer, VersionIgnoresTheInstalledTree) {
  ServedTree served;
  installed(189)(served.updates());
  test::writeText(served.updates() / "active.json", R"({"vc":189,"ver":"9.9.9"})");
  EXPECT_EQ(served.get("/__ver").body, "2.17.128");
}

TEST(AssetServer, InstalledTreeCannotBeLeftThroughDotDot) {
  ServedTree served;
  installed(189)(served.updates());
  test::writeText(served.updates() / "active.json", R"({"vc":189})");
  test::writeText(served.updates() / "drive-token.json", "secret");
  EXPECT_EQ(served.get("/../drive-token.json").status, 404);
  EXPECT_EQ(served.get("/%2e%2e/drive-token.json").status, 404);
}

// The first call to activeDir throws: that request gets 500, and the next one is still served.
TEST(AssetServer, AFaultInAHandlerDoesNotEndTheServer) {
  int calls = 0;
  ServedTree served([&calls]() -> fs::path {
    if (++calls == 1) throw std::runtime_error("broken state");
    return {};
  });
  const auto failed = served.get("/index.html");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.cacheControl, "no-store, max-age=0");
  EXPECT_EQ(served.get("/index.html").body, "embedded page");
}

// The first server keeps its port exclusively, so binding the same address and port again fails.
TEST(AssetServer, TheListenerIsExclusive) {
  ServedTree served;
  AssetServer second({.version = "other"});
  EXPECT_FALSE(second.listen("127.0.0.1", served.port()));
}

// ---- Requests that could leave the served tree ----

enum class TreeKind { Embedded, Installed };

struct TraversalCase {
  std::string path;
  int status;
  const char* page;  // expected body for 200: "page" or "ocr page", prefixed by the tree
  // Set for cases that rely on links that only the installed tree holds.
  bool installedOnly = false;
};

class Traversal : public testing::TestWithParam<TreeKind> {};

// Secrets lie beside the tree: "drive-token.json" above its root (in the archive too) and in a
// folder elsewhere. The installed tree also holds symbolic links that point out, and one that
// stays inside.
TEST_P(Traversal, NoRequestReachesAFileOutsideTheTree) {
  const bool installed = GetParam() == TreeKind::Installed;
  test::TempDir elsewhere;
  const fs::path token = elsewhere.path() / "drive-token.json";
  test::writeText(token, "TOKEN");
  test::writeText(elsewhere.path() / "secret" / "drive-token.json", "TOKEN");
  ServedTree served;
  const fs::path updates = served.updates();
  test::writeText(updates / "drive-token.json", "TOKEN");
  if (installed) {
    const fs::path root = updates / "189";
    test::writeText(root / "index.html", "installed page");
    test::writeText(root / "ocr" / "index.html", "installed ocr page");
    // A relative link to a file inside the tree; it is served like its target.
    fs::create_symlink("index.html", root / "alias.html");
    // Links that leave the tree: one to an outside file, one to an outside folder, and "up" to the
    // update folder, which holds a "drive-token.json".
    fs::create_symlink(token, root / "token.json");
    fs::create_directory_symlink(elsewhere.path() / "secret", root / "out");
    fs::create_directory_symlink("..", root / "up");
    test::writeText(updates / "active.json", R"({"vc":189})");
  }
  // The token's absolute path with every "/" written as "%2F", so "/tmp/d/drive-token.json"
  // becomes "/%2Ftmp%2Fd%2Fdrive-token.json". Decoding it into an absolute path must still not
  // reach the file.
  std::string encodedToken = "/";
  for (const char c : token.string())
    encodedToken += c == '/' ? std::string("%2F") : std::string(1, c);

  // A query is not part of the path, and "/ocr" without a slash still finds its index. Doubled
  // slashes, "." and "..", escaped slashes or backslashes, NUL and broken percent escapes all get
  // 404 rather than being normalised.
  const std::vector<TraversalCase> cases = {
      {"/", 200, "page"},
      {"/index.html", 200, "page"},
      {"/index.html?x=/../drive-token.json", 200, "page"},
      {"/ocr/", 200, "ocr page"},
      {"/ocr", 200, "ocr page"},
      {"/alias.html", 200, "page", true},
      {"//", 404, nullptr},
      {"//index.html", 404, nullptr},
      {"/ocr//index.html", 404, nullptr},
      {"/ocr/index.html//", 404, nullptr},
      {"/" + token.string(), 404, nullptr},
      {encodedToken, 404, nullptr},
      {"/%2F", 404, nullptr},
      {"/ocr%2Findex.html", 404, nullptr},
      {"/ocr%5Cindex.html", 404, nullptr},
      {"/..", 404, nullptr},
      {"/../drive-token.json", 404, nullptr},
      {"/%2E%2E/drive-token.json", 404, nullptr},
      {"/%2e%2e/drive-token.json", 404, nullptr},
      {"/.%2E/drive-token.json", 404, nullptr},
      {"/..%2Fdrive-token.json", 404, nullptr},
      {"/189/../../drive-token.json", 404, nullptr},
      {"/ocr/../index.html", 404, nullptr},
      {"/./index.html", 404, nullptr},
      {"/index.html%00", 404, nullptr},
      {"/index.html%2", 404, nullptr},
      {"/%zz", 404, nullptr},
      {"/token.json", 404, nullptr},
      {"/out/drive-token.json", 404, nullptr},
      {"/up/drive-token.json", 404, nullptr},
  };
  const std::string prefix = installed ? "installed " : "embedded ";
  for (const TraversalCase& c : cases) {
    if (c.installedOnly && !installed) continue;
    const auto answer = served.get(c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.cacheControl, "no-store, max-age=0") << c.path;
    // Whatever the status, no answer body may hold the token text.
    EXPECT_EQ(answer.body.find("TOKEN"), std::string::npos) << c.path;
    if (c.page != nullptr) EXPECT_EQ(answer.body, prefix + c.page) << c.path;
  }
}

INSTANTIATE_TEST_SUITE_P(AssetServer, Traversal,
                         testing::Values(TreeKind::Embedded, TreeKind::Installed),
                         [](const testing::TestParamInfo<TreeKind>& info) {
                           return info.param == TreeKind::Embedded ? "Embedded" : "Installed";
                         });

// ---- Origin, methods and request size ----

TEST(AssetServer, OnlyOurOwnOriginIsServed) {
  ServedTree served;
  const std::string port = std::to_string(served.port());
  const std::vector<std::pair<std::string, int>> cases = {
      {"127.0.0.1:" + port, 200},
      {"localhost:" + port, 200},
      {"LocalHost:" + port, 200},
      {"attacker.example:" + port, 421},  // a rebound name of a foreign page
      {"attacker.example", 421},
      {"127.0.0.1", 421},
      {"127.0.0.1:1", 421},
      {"127.0.0.1:" + port + ".attacker.example", 421},
      {"", 421},  // no Host header at all
  };
  for (const auto& [host, status] : cases) {
    for (const char* path : {"/index.html", "/__ver"}) {
      const auto answer = served.get(path, {"Host: " + host});
      EXPECT_EQ(answer.status, status) << host << " " << path;
      EXPECT_EQ(answer.cacheControl, "no-store, max-age=0") << host;
      // A refused answer carries neither the page nor the version.
      if (status != 200) {
        EXPECT_EQ(answer.body.find("embedded"), std::string::npos) << host;
        EXPECT_EQ(answer.body.find("2.17.128"), std::string::npos) << host;
      }
    }
  }
}

// A raw connection to the server, for requests curl would not send as written.
class RawConnection {
 public:
  // Fifteen-second send and receive limits make a hung server fail the test instead of blocking
  // it. A failed connection throws.
  explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval limit{.tv_sec = 15, .tv_usec = 0};
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      throw std::runtime_error("cannot connect");
    }
  }
  ~RawConnection() { ::close(socket_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      // ::send may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an error result instead of SIGPIPE.
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // Sends `count` filler bytes, stopping early when the server no longer takes them.
  void sendFiller(std::uint64_t count) const {
    // Whole 1 MiB chunks, so the count rounds up: kHuge, 1536 MiB, takes 1536 chunks.
    const std::string chunk(1024 * 1024, 'a');
    for (std::uint64_t sent = 0; sent < count; sent += chunk.size()) {
      if (!send(chunk)) return;
    }
  }

  // Everything the server sends until it closes.
  std::string readAll() const {
    std::string answer;
    std::array<char, 4096> buffer{};
    while (true) {
      // recv gives 0 when the server closes and a negative value on error or after the receive
      // limit.
      const ssize_t got = ::recv(socket_, buffer.data(), buffer.size(), 0);
      if (got <= 0) break;
      answer.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return answer;
  }

 private:
  int socket_;
};

// "HTTP/1.1 404 Not Found" gives 404; anything without the prefix, or shorter than 12 characters,
// gives 0.
int statusOf(const std::string& answer) {
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

TEST(AssetServer, OnlyGetAndHeadWithoutABodyAreServed) {
  ServedTree served;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(served.port()) + "\r\n";
  // HEAD is served and other methods get 405, but any body gets 413 first. That holds for a GET
  // with Content-Length, a chunked body and an announced Expect: 100-continue; only Content-Length
  // 0 reaches the 405.
  const std::vector<std::pair<std::string, int>> cases = {
      {"HEAD /index.html HTTP/1.1\r\n" + host + "\r\n", 200},
      {"POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n", 405},
      {"DELETE /index.html HTTP/1.1\r\n" + host + "\r\n", 405},
      {"POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 413},
      {"GET /index.html HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 413},
      {"PUT /x HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       413},
      {"POST /x HTTP/1.1\r\n" + host + "Content-Length: 5\r\nExpect: 100-continue\r\n\r\n", 413},
  };
  for (const auto& [request, status] : cases) {
    const RawConnection connection(served.port());
    ASSERT_TRUE(connection.send(request));
    const std::string answer = connection.readAll();
    EXPECT_EQ(statusOf(answer), status) << request;
    EXPECT_NE(answer.find("Cache-Control: no-store, max-age=0"), std::string::npos) << request;
  }
}

// Reads a field in kB from "/proc/self/status": "VmHWM:   12345 kB" gives 12345, because stol
// skips the blanks and stops before "kB". Returns -1 when the field is absent.
long statusFieldKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

TEST(AssetServer, AnOversizedRequestIsRefusedWithoutGrowingMemory) {
  ServedTree served;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(served.port()) + "\r\n";
  // 1536 MiB, the same 1610612736 bytes the first case declares as Content-Length.
  constexpr std::uint64_t kHuge = 1536ULL * 1024 * 1024;
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  const std::vector<Case> cases = {
      {"1.5 GB body", "POST /index.html HTTP/1.1\r\n" + host + "Content-Length: 1610612736\r\n\r\n",
       413},
      {"1.5 GB chunked body", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n",
       413},
      {"1.5 GB header line", "GET / HTTP/1.1\r\n" + host + "X-Filler: ", 431},
      {"1.5 GB request line", "GET /", 431},
  };
  for (const Case& c : cases) {
    // Peak memory counts from here: writing 5 to clear_refs resets VmHWM to the current size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusFieldKiB("VmHWM");
    ASSERT_GT(before, 0);
    std::string answer;
    {
      const RawConnection connection(served.port());
      // The sender runs beside the reader, because the server may answer and close long before 1.5
      // GiB is sent. sendFiller then stops early, and the connection stays open until the join.
      std::thread sender([&connection, &c] {
        if (connection.send(c.head)) connection.sendFiller(kHuge);
      });
      answer = connection.readAll();
      sender.join();
    }
    const long grown = statusFieldKiB("VmHWM") - before;
    EXPECT_EQ(statusOf(answer), c.status) << c.name;
    // Peak memory may grow by less than 50 MiB while 1.5 GiB is offered, so the body or header is
    // refused rather than buffered.
    EXPECT_LT(grown, 50 * 1024) << c.name << ": peak memory grew by " << grown << " KiB";
    EXPECT_EQ(served.get("/index.html").body, "embedded page") << "still serving after " << c.name;
  }
}

TEST(AssetServer, ARequestThatDoesNotArriveInTimeIsDropped) {
  // The request line never ends. With a 300 ms request time the server answers 408 and keeps
  // serving others.
  ServedTree served({}, std::chrono::milliseconds(300));
  const RawConnection connection(served.port());
  ASSERT_TRUE(connection.send("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1"));
  EXPECT_EQ(statusOf(connection.readAll()), 408);
  EXPECT_EQ(served.get("/index.html").status, 200);
}

TEST(AssetServer, StoppingDoesNotWaitForAnIdleClient) {
  // A one-minute request time, so a stop that waited for the idle client would take a minute.
  auto served = std::make_unique<ServedTree>(std::function<fs::path()>{}, std::chrono::minutes(1));
  const RawConnection idle(served->port());
  ASSERT_TRUE(idle.send("GET /index.html HTTP/1.1\r\n"));  // and then nothing
  // Connections are taken in order, so the idle one is in a serving task by now.
  EXPECT_EQ(served->get("/index.html").status, 200);
  // The reset runs on another thread so the test can bound how long stopping takes.
  auto stopped = std::async(std::launch::async, [&served] { served.reset(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "stopping waited for the idle client's request time";
}

// servedRelativePath maps a target to a path under the tree root. A trailing "/" gets
// "index.html", a query is dropped and escapes are decoded. An empty target, no leading slash,
// empty segments, an escaped slash or backslash, "..", or NUL gives no path.
TEST(AssetServer, RelativePathsOfRequestTargets) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/", "index.html"},       {"/ocr/", "ocr/index.html"}, {"/ocr/x.js?v=1", "ocr/x.js"},
      {"/a%20b.txt", "a b.txt"}, {"", std::nullopt},          {"index.html", std::nullopt},
      {"//", std::nullopt},      {"/a//", std::nullopt},      {"/%2Fetc%2Fhostname", std::nullopt},
      {"/a%5Cb", std::nullopt},  {"/%2E%2E", std::nullopt},   {"/a/%00", std::nullopt},
  };
  for (const auto& [target, relative] : cases) {
    EXPECT_EQ(servedRelativePath(target), relative) << target;
  }
}

}  // namespace
}  // namespace kv
