#include "src/asset_server.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "src/embedded_tree.h"
#include "src/upd.h"
#include "support/test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr long long kEmbeddedCode = 188;

std::unique_ptr<EmbeddedTree> embeddedTree(const std::string& archive) {
  return EmbeddedTree::open(
      std::span(reinterpret_cast<const std::byte*>(archive.data()), archive.size()), "web/");
}

// A running server over a small embedded tree and an update folder the test arranges.
class ServedTree {
 public:
  explicit ServedTree(std::function<fs::path()> activeDir = {})
      : archive_(test::makeZip({{"web/index.html", "embedded page"},
                                {"web/app.js", "embedded script"},
                                {"web/cairo.woff", "font"},
                                {"web/ocr/eng.traineddata", "data"},
                                {"other/secret.txt", "outside the tree"}})),
        tree_(embeddedTree(archive_)) {
    const fs::path updates = updates_.path();
    server_ = std::make_unique<AssetServer>(AssetServerOptions{
        .version = "2.17.128",
        .embedded = tree_.get(),
        .activeDir = activeDir ? std::move(activeDir)
                               : [updates] { return upd::ActiveDir(updates, kEmbeddedCode); },
    });
    port_ = server_->listenOnAnyPort("127.0.0.1");
    server_->start();
  }

  test::HttpAnswer get(const std::string& path) const {
    return test::httpGet("http://127.0.0.1:" + std::to_string(port_) + path);
  }
  const fs::path& updates() const { return updates_.path(); }
  int port() const { return port_; }

 private:
  test::TempDir updates_;
  std::string archive_;
  std::unique_ptr<EmbeddedTree> tree_;
  std::unique_ptr<AssetServer> server_;
  int port_ = -1;
};

struct SelectionCase {
  const char* name;
  const char* activeJson;  // nullptr: no record at all
  std::function<void(const fs::path& updates)> arrange;
  const char* expectedPage;
};

class TreeSelection : public testing::TestWithParam<SelectionCase> {};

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

const auto installed = [](long long vc) {
  return [vc](const fs::path& updates) {
    test::writeText(updates / std::to_string(vc) / "index.html", "installed page");
  };
};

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

TEST(AssetServer, SelectionFollowsTheRecordOnEveryRequest) {
  ServedTree served;
  installed(189)(served.updates());
  EXPECT_EQ(served.get("/index.html").body, "embedded page");
  test::writeText(served.updates() / "active.json", R"({"vc":189})");
  EXPECT_EQ(served.get("/index.html").body, "installed page");
  fs::remove(served.updates() / "active.json");
  EXPECT_EQ(served.get("/index.html").body, "embedded page");
}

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

TEST_P(Paths, AnswerWithNoStoreWhateverTheOutcome) {
  const PathCase& c = GetParam();
  ServedTree served;
  const auto answer = served.get(c.path);
  EXPECT_EQ(answer.status, c.status);
  EXPECT_EQ(answer.cacheControl, "no-store, max-age=0");
  if (c.body != nullptr) EXPECT_EQ(answer.body, c.body);
  if (c.contentType != nullptr) EXPECT_EQ(answer.contentType, c.contentType);
}

INSTANTIATE_TEST_SUITE_P(
    AssetServer, Paths,
    testing::Values(PathCase{"/__ver", 200, "2.17.128", nullptr},
                    PathCase{"/__ver?x=1", 200, "2.17.128", nullptr},
                    PathCase{"/__ver/", 404, nullptr, nullptr},
                    PathCase{"/app.js", 200, "embedded script", "text/javascript; charset=utf-8"},
                    PathCase{"/cairo.woff", 200, "font", "font/woff"},
                    PathCase{"/ocr/eng.traineddata", 200, "data", "application/octet-stream"},
                    PathCase{"/missing.js", 404, nullptr, nullptr},
                    PathCase{"/ocr/", 404, nullptr, nullptr},
                    PathCase{"/../other/secret.txt", 404, nullptr, nullptr},
                    PathCase{"/%2e%2e/other/secret.txt", 404, nullptr, nullptr}));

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

TEST(AssetServer, TheListenerIsExclusive) {
  ServedTree served;
  AssetServer second({.version = "other"});
  EXPECT_FALSE(second.listen("127.0.0.1", served.port()));
}

}  // namespace
}  // namespace kv
