// Real windows under a virtual display: pages served from loopback call bound functions and
// report back through a bound `report`, and every run quits on a timeout guard.
#include "platform/browser_view.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "src/bridge.h"
#include "support/test_support.h"

namespace kv::platform {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using Pages = std::map<std::string, std::string>;

using test::PageServer;

class BrowserViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A stand-in for xdg-open records the links handed to the user's browser.
    const fs::path bin = fs::temp_directory_path() / ("kv-view-bin-" + std::to_string(getpid()));
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << openedLog() << "\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = bin.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    if (std::getenv("DISPLAY") == nullptr) {
      FAIL() << "no display: run through scripts/isolated";
    }
  }

  void SetUp() override {
    dataDir_ = fs::temp_directory_path() /
               ("kv-view-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir_);
    fs::remove(openedLog());
  }
  void TearDown() override { fs::remove_all(dataDir_); }

  static fs::path openedLog() {
    return fs::temp_directory_path() / ("kv-view-opened-" + std::to_string(getpid()));
  }
  static std::vector<std::string> openedLinks() {
    std::vector<std::string> links;
    std::ifstream in(openedLog());
    for (std::string line; std::getline(in, line);) links.push_back(line);
    return links;
  }

  std::unique_ptr<BrowserView> makeView(const std::string& origin) {
    auto created = createBrowserView({.title = "اختبار",
                                      .width = 1280,
                                      .height = 800,
                                      .centre = true,
                                      .debug = false,
                                      .userDataDir = dataDir_,
                                      .allowedOrigin = origin});
    EXPECT_NE(created.view, nullptr) << created.error;
    return std::move(created.view);
  }

  // Binds `report`, opens the page and runs the loop until `wanted` reports came in or the
  // guard fires. Returns the reports, each parsed from its JSON text.
  static std::vector<json> runPage(BrowserView& view, const std::string& url, std::size_t wanted,
                                   const std::function<void(const json&)>& onReport = {}) {
    std::vector<json> reports;
    view.bind("report", 1, [&](const std::vector<std::string>& args) -> std::optional<json> {
      reports.push_back(json::parse(args.at(0), nullptr, false));
      if (onReport) onReport(reports.back());
      if (reports.size() == wanted) view.dispatch([&view] { view.destroy(); });
      return std::nullopt;
    });
    const guint guard = g_timeout_add_seconds(
        20,
        +[](gpointer data) {
          ADD_FAILURE() << "timed out waiting for the page";
          static_cast<BrowserView*>(data)->destroy();
          return G_SOURCE_REMOVE;
        },
        &view);
    bool guardFired = false;
    view.navigate(url);
    showMaximised(view.windowHandle());
    view.run();
    // The guard removes itself when it fires; remove it otherwise.
    GSource* source = g_main_context_find_source_by_id(nullptr, guard);
    guardFired = source == nullptr;
    if (!guardFired) g_source_remove(guard);
    return reports;
  }

  fs::path dataDir_;
};

// Closing the window as its close button does: the page's flush runs first, and the window
// waits for it, but never longer than the limit.
TEST_F(BrowserViewTest, ClosingWaitsForThePagesFlushButNotForever) {
  struct Case {
    const char* label;
    const char* flush;  // the page's window.__kvFlush, or none
    std::vector<std::string> reports;
  };
  // The flush commits an IndexedDB write a while later and reports once it is complete.
  constexpr const char* kCommitting = R"(() => new Promise((resolve, reject) => {
      setTimeout(() => {
        const open = indexedDB.open("close-test", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("kv");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction("kv", "readwrite");
          tx.objectStore("kv").put("saved", "change");
          tx.oncomplete = () => { report(JSON.stringify("flushed")); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      }, 300);
    }))";
  const std::vector<Case> cases = {
      {"a flush that commits", kCommitting, {"ready", "flushed"}},
      {"a flush that never settles", "() => new Promise(() => {})", {"ready"}},
      {"a page without a flush", nullptr, {"ready"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string script = c.flush ? std::string("window.__kvFlush = ") + c.flush + ";" : "";
    PageServer server({{"/index.html", "<!doctype html><script>" + script +
                                           "report(JSON.stringify('ready'));</script>"}});
    auto created = createBrowserView({.title = "اختبار",
                                      .width = 800,
                                      .height = 600,
                                      .centre = true,
                                      .debug = false,
                                      .userDataDir = dataDir_,
                                      .allowedOrigin = server.origin(),
                                      .closeFlush = bridge::kCloseFlush,
                                      .closeFlushLimit = std::chrono::milliseconds(1'500)});
    ASSERT_NE(created.view, nullptr) << created.error;
    BrowserView& view = *created.view;
    std::vector<std::string> reports;
    view.bind("report", 1, [&](const std::vector<std::string>& args) -> std::optional<json> {
      reports.push_back(json::parse(args.at(0), nullptr, false).get<std::string>());
      if (reports.back() == "ready") {
        view.dispatch([&view] { gtk_window_close(GTK_WINDOW(view.windowHandle())); });
      }
      return std::nullopt;
    });
    const guint guard = g_timeout_add_seconds(
        20,
        +[](gpointer data) {
          ADD_FAILURE() << "the window did not close";
          static_cast<BrowserView*>(data)->destroy();
          return G_SOURCE_REMOVE;
        },
        &view);
    view.navigate(server.origin() + "/index.html");
    showMaximised(view.windowHandle());
    view.run();
    if (g_main_context_find_source_by_id(nullptr, guard) != nullptr) g_source_remove(guard);
    EXPECT_EQ(view.windowHandle(), nullptr) << "closed by the page's answer or the limit";
    EXPECT_EQ(reports, c.reports);
  }
}

TEST_F(BrowserViewTest, WindowIsBuiltAsAsked) {
  auto view = makeView("http://127.0.0.1:1");
  ASSERT_NE(view, nullptr);
  auto* window = GTK_WINDOW(view->windowHandle());
  EXPECT_STREQ(gtk_window_get_title(window), "اختبار");
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);
  EXPECT_TRUE(gtk_window_get_resizable(window));
  GtkWidget* focus = gtk_window_get_focus(window);
  ASSERT_TRUE(focus != nullptr && WEBKIT_IS_WEB_VIEW(focus)) << "the browser view starts focused";
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(focus));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(settings));

  struct stat info {};
  ASSERT_EQ(stat(dataDir_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U) << "the user-data folder is private";
  EXPECT_TRUE(fs::is_directory(dataDir_ / "webkit-data"));
  view->destroy();
  EXPECT_EQ(view->windowHandle(), nullptr);
}

TEST_F(BrowserViewTest, BoundFunctionsAnswerThePage) {
  PageServer server(Pages{{"/index.html", R"(<!doctype html><meta charset="utf-8"><script>
    const seenAtStart = { pair: typeof window.pair, report: typeof window.report };
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
    (async () => {
      const out = { seenAtStart };
      out.object = await settle(pair("نص", { k: [1, "x"] }));
      out.numbers = await settle(pair(5, null));
      out.text = await settle(greet("سارة"));
      // Half an emoji, as slice() leaves it, in front of and behind a whole one.
      out.cut = await settle(greet("😀😀".slice(0, 3) + "|" + "😀".slice(1)));
      out.nothing = await settle(nothing());
      out.throws = await settle(throws());
      out.tooFew = await settle(pair("a"));
      out.tooMany = await settle(nothing(1));
      out.isPromise = nothing() instanceof Promise;
      report(JSON.stringify(out));
    })();
  </script>)"}});
  auto view = makeView(server.origin());
  ASSERT_NE(view, nullptr);
  const auto onUiThread = std::this_thread::get_id();
  int calls = 0;
  view->bind("pair", 2, [&](const std::vector<std::string>& args) -> std::optional<json> {
    ++calls;
    EXPECT_EQ(std::this_thread::get_id(), onUiThread);
    return json{{"first", args[0]}, {"second", args[1]}};
  });
  view->bind("greet", 1, [](const std::vector<std::string>& args) -> std::optional<json> {
    return json("أهلا " + args[0]);
  });
  view->bind("nothing", 0, [](const std::vector<std::string>&) { return std::nullopt; });
  view->bind("throws", 0, [](const std::vector<std::string>&) -> std::optional<json> {
    throw std::runtime_error("boom");
  });

  const auto reports = runPage(*view, server.origin() + "/index.html", 1);
  ASSERT_EQ(reports.size(), 1U);
  const json& out = reports[0];
  const std::vector<std::pair<std::string, json>> expected = {
      {"seenAtStart", {{"pair", "function"}, {"report", "function"}}},
      {"object", {{"value", {{"first", "نص"}, {"second", R"({"k":[1,"x"]})"}}}}},
      {"numbers", {{"value", {{"first", "5"}, {"second", "null"}}}}},
      {"text", {{"value", "أهلا سارة"}}},
      {"cut", {{"value", "أهلا 😀\uFFFD|\uFFFD"}}},
      {"nothing", {{"value", nullptr}}},
      {"throws", {{"value", nullptr}}},
      {"tooFew", {{"error", "function arguments mismatch"}}},
      {"tooMany", {{"error", "function arguments mismatch"}}},
      {"isPromise", true},
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(out.value(field, json()), value) << field;
  EXPECT_EQ(calls, 2) << "a mismatched call never reaches the native function";
}

TEST_F(BrowserViewTest, DispatchRunsInOrderOnTheUiThreadAndEvaluateReachesThePage) {
  PageServer server(Pages{{"/index.html", R"(<!doctype html><script>
    window.seen = [];
    report(JSON.stringify("loaded"));
  </script>)"}});
  auto view = makeView(server.origin());
  ASSERT_NE(view, nullptr);
  const auto uiThread = std::this_thread::get_id();
  constexpr int kActions = 200;
  std::vector<int> ranOn;
  std::atomic<bool> wrongThread = false;
  std::thread sender;
  const auto reports = runPage(*view, server.origin() + "/index.html", 2, [&](const json& r) {
    if (r != "loaded") return;
    sender = std::thread([&] {
      for (int i = 0; i < kActions; ++i) {
        view->dispatch([&, i] {
          if (std::this_thread::get_id() != uiThread) wrongThread = true;
          ranOn.push_back(i);
          view->evaluate("window.seen.push(" + std::to_string(i) + ")");
        });
      }
      view->dispatch([&] { view->evaluate("report(JSON.stringify(window.seen))"); });
    });
  });
  if (sender.joinable()) sender.join();
  ASSERT_EQ(reports.size(), 2U);
  std::vector<int> inOrder(kActions);
  for (int i = 0; i < kActions; ++i) inOrder[i] = i;
  EXPECT_EQ(ranOn, inOrder);
  EXPECT_EQ(reports[1].get<std::vector<int>>(), inOrder);
  EXPECT_FALSE(wrongThread);
}

TEST_F(BrowserViewTest, AForeignFrameNeverReachesNativeCode) {
  PageServer foreign(Pages{{"/frame.html", R"(<!doctype html><script>
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers.kelvoraBridge;
    const out = { secret: typeof window.secret, parentReachable: false };
    try { out.parentReachable = typeof parent.secret === "function"; } catch (e) {}
    const forged = (token) => handler.postMessage(JSON.stringify({ token, name: "secret", args: [] }))
      .then((v) => "answered " + v, (e) => "refused");
    (async () => {
      out.handler = !!handler;
      if (handler) {
        out.forgedEmpty = await forged("");
        out.forgedGuess = await forged("00000000000000000000000000000000");
      }
      parent.postMessage(JSON.stringify(out), "*");
    })();
  </script>)"}});
  PageServer own(Pages{{"/index.html", R"(<!doctype html><script>
    addEventListener("message", (event) => report(event.data));
    const frame = document.createElement("iframe");
    frame.src = ")" + foreign.origin() + R"(/frame.html";
    document.documentElement.appendChild(frame);
  </script>)"}});
  auto view = makeView(own.origin());
  ASSERT_NE(view, nullptr);
  int secretCalls = 0;
  view->bind("secret", 0, [&](const std::vector<std::string>&) -> std::optional<json> {
    ++secretCalls;
    return json("leaked");
  });
  const auto reports = runPage(*view, own.origin() + "/index.html", 1);
  ASSERT_EQ(reports.size(), 1U);
  const json& out = reports[0];
  EXPECT_EQ(out.value("secret", ""), "undefined");
  EXPECT_EQ(out.value("parentReachable", true), false);
  if (out.value("handler", false)) {
    EXPECT_EQ(out.value("forgedEmpty", ""), "refused");
    EXPECT_EQ(out.value("forgedGuess", ""), "refused");
  }
  EXPECT_EQ(secretCalls, 0);
}

// A port nobody listens on: taken from a server that is gone again.
int closedPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
  EXPECT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  close(probe);
  return ntohs(address.sin_port);
}

TEST_F(BrowserViewTest, LeavingTheOriginOpensTheLinkOutsideAndKeepsThePage) {
  PageServer foreign(Pages{{"/away.html", "<!doctype html><p>away</p>"}});
  const std::string away = foreign.origin() + "/away.html";
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
  // A full-page link that the test clicks with the pointer, as a user would.
  const auto pageLink = [](const std::string& href) {
    return "const a = document.createElement('a'); a.href = '" + href +
           "'; a.target = '_blank'; a.textContent = 'x';"
           "a.style = 'position:fixed;inset:0;display:block;background:#ccc';"
           "document.body.appendChild(a); report(JSON.stringify('armed'));";
  };
  struct Case {
    const char* how;
    std::string script;
    std::string opened;
  };
  const std::vector<Case> cases = {
      {"link", "location.href = '" + away + "'", away},
      {"link to a new window", pageLink(away), away},
      {"redirect from our own server", "location.href = '/go'", away},
      {"mail link", "location.href = 'mailto:a@example.com'", "mailto:a@example.com"},
      {"unreachable host", "location.href = '" + unreachable + "'", unreachable},
      {"file address", "location.href = 'file:///etc/hostname'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove(openedLog());
    PageServer own(Pages{{"/index.html",
                          "<!doctype html><body><script>"
                          "report(JSON.stringify('loaded'))</script></body>"},
                         {"/go", "redirect:" + away}});
    auto view = makeView(own.origin());
    ASSERT_NE(view, nullptr);
    const bool clicks = c.script.find("armed") != std::string::npos;
    std::thread pointer;
    // The page reports where it is a while after leaving was tried.
    const auto reports =
        runPage(*view, own.origin() + "/index.html", clicks ? 3 : 2, [&](const json& r) {
          if (r == "armed") {
            pointer =
                std::thread([] { EXPECT_EQ(std::system("xdotool mousemove 960 540 click 1"), 0); });
          }
          if (r != "loaded") return;
          view->evaluate(c.script +
                         ";\nsetTimeout(() => "
                         "report(JSON.stringify(location.href)), 2000);");
        });
    if (pointer.joinable()) pointer.join();
    ASSERT_EQ(reports.size(), clicks ? 3U : 2U);
    EXPECT_EQ(reports.back(), own.origin() + "/index.html");
    std::vector<std::string> opened;
    for (int wait = 0; wait < 20 && opened.empty() && !c.opened.empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      opened = openedLinks();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a second opening shows too
    EXPECT_EQ(openedLinks(),
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
  }
}

TEST_F(BrowserViewTest, StorageOutlivesTheWindow) {
  PageServer server(Pages{{"/index.html", R"(<!doctype html><script>
    const before = localStorage.getItem("kept");
    localStorage.setItem("kept", "محفوظ");
    const open = indexedDB.open("kv", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("s");
    open.onsuccess = () => {
      const db = open.result;
      const read = db.transaction("s").objectStore("s").get("k");
      read.onsuccess = () => {
        const earlier = read.result ?? null;
        const tx = db.transaction("s", "readwrite");
        tx.objectStore("s").put("قيمة", "k");
        tx.oncomplete = () => report(JSON.stringify({ before, earlier }));
      };
    };
  </script>)"}});
  std::vector<json> runs;
  for (int run = 0; run < 2; ++run) {
    auto view = makeView(server.origin());
    ASSERT_NE(view, nullptr);
    const auto reports = runPage(*view, server.origin() + "/index.html", 1);
    ASSERT_EQ(reports.size(), 1U);
    runs.push_back(reports[0]);
    view.reset();
    // Let the engine finish writing before the next window opens on the same folder.
    for (int spin = 0; spin < 50; ++spin) {
      while (g_main_context_pending(nullptr) != FALSE) g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  EXPECT_EQ(runs[0], (json{{"before", nullptr}, {"earlier", nullptr}}));
  EXPECT_EQ(runs[1], (json{{"before", "محفوظ"}, {"earlier", "قيمة"}}));
}

}  // namespace
}  // namespace kv::platform
