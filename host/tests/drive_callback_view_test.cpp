// The asynchronous bridge in a real window: a page calls kelvorDrive / kelvorUpd, gets null at
// once, and the answer arrives later through its own window.__driveCb with the same id.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser_view.h"
#include "src/bridge.h"
#include "src/relay.h"
#include "src/upd.h"
#include "support/test_support.h"

namespace kv {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

using test::PageServer;

// The page keeps its own registry, as the application does: a map from id to the waiting
// call, answers for unknown ids counted as strays. `calls` runs in order and is reported.
std::string pageWith(const std::string& calls) {
  // The page assigns window.__driveCb before any call runs. Each ask files its resolver under the
  // id before calling fn, so an answer that comes back before fn's own promise settles still finds
  // it. The closing "cb-unknown" call always adds exactly one stray, which is how the tests show
  // that an unmatched id reaches nothing.
  return R"(<!doctype html><meta charset="utf-8"><script>
    const waiting = new Map();
    let strays = 0;
    window.__driveCb = (id, text) => {
      const resolve = waiting.get(id);
      if (!resolve) { strays++; return; }
      waiting.delete(id);
      resolve({ id, text, kind: typeof text });
    };
    const ask = async (fn, args, id) => {
      const answer = new Promise((resolve) => waiting.set(id, resolve));
      const returned = await fn(...args, id);
      return { returned, ...(await answer) };
    };
    (async () => {
      const out = { hasUpd: typeof window.kelvorUpd, results: [] };
      )" +
         calls +
         R"(
      window.__driveCb("cb-unknown", "{}");
      out.strays = strays;
      out.waiting = waiting.size;
      report(JSON.stringify(out));
    })();
  </script>)";
}

// The three folders are shared by every runPage call in a test. A token written before a run is
// therefore what the relay reads during it.
class DriveCallbackViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Failing here stops the whole suite before any window is attempted, since the view needs the
    // X display that DISPLAY names.
    if (std::getenv("DISPLAY") == nullptr) FAIL() << "no display: run through scripts/isolated";
  }

  // Opens the page in a window with the bridge bound and returns the page's one report.
  json runPage(const std::string& page, bool updOn) {
    // The server is a local of runPage, so it keeps serving until run() has returned; its origin
    // is also the one the view is told to allow.
    PageServer server({{"/index.html", page}});
    auto created = platform::createBrowserView({.title = "اختبار",
                                                .width = 800,
                                                .height = 600,
                                                .centre = true,
                                                .debug = false,
                                                .userDataDir = profile_.path(),
                                                .allowedOrigin = server.origin()});
    // EXPECT is used rather than ASSERT, because ASSERT cannot be used in a function that returns
    // json. The empty json returned instead then fails the caller's is_object check.
    EXPECT_NE(created.view, nullptr) << created.error;
    if (!created.view) return json();
    platform::BrowserView& view = *created.view;
    // Google's own endpoints, whatever the environment says: only the data folder matters here.
    relay::RelayConfig config = relay::makeRelayConfig(data_.path());
    config.endpoints = relay::Endpoints{};
    // The task group is shared by the drive binding and the bridge. The lambda captures it by
    // reference, so it must stay alive until the loop ends, which it does as a local here.
    TaskGroup tasks;
    const auto gate =
        bridge::bindBridge(view, {.dialog = nullptr,
                                  .drive =
                                      [config, &tasks](bridge::Reply reply) {
                                        // config is captured by value, so every drive call gets
                                        // the same data folder and the default endpoints. The
                                        // Reply is handed on, and its answer later reaches the
                                        // page through __driveCb with the caller's id.
                                        return relay::driveBinding(tasks, config, std::move(reply));
                                      },
                                  .updOn = updOn,
                                  .updater = {},
                                  .updateDir = updates_.path(),
                                  .embeddedCode = 188,
                                  .tasks = &tasks});
    json report;
    // The page reports once, with one argument of JSON text. Parsing with exceptions off turns bad
    // text into a discarded value, which then fails the caller's is_object assertion.
    view.bind("report", 1, [&](const std::vector<std::string>& args) -> std::optional<json> {
      report = json::parse(args.at(0), nullptr, false);
      // Destroying the view is what ends view.run(). The destroy is queued through dispatch rather
      // than done inside the binding callback.
      view.dispatch([&view] { view.destroy(); });
      return std::nullopt;
    });
    // If the page never reports, the guard fires after 20 seconds, records a failure and destroys
    // the view, so run() cannot hang. The lambda captures nothing, and the leading + turns it into
    // the plain function pointer GLib's callback type needs.
    const guint guard = g_timeout_add_seconds(
        20,
        +[](gpointer data) {
          ADD_FAILURE() << "timed out waiting for the page";
          static_cast<platform::BrowserView*>(data)->destroy();
          return G_SOURCE_REMOVE;
        },
        &view);
    view.navigate(server.origin() + "/index.html");
    view.run();
    gate->close();
    // A guard that fired has already removed itself by returning G_SOURCE_REMOVE, so it is looked
    // up before being removed. Otherwise GLib would be asked to remove an id it no longer has.
    if (g_main_context_find_source_by_id(nullptr, guard) != nullptr) g_source_remove(guard);
    return report;
  }

  // The relay reads this file from the data folder given to makeRelayConfig. The status cases
  // below show that only a non-empty refresh makes it report signed in.
  void storeToken(const std::string& refresh, const std::string& email) {
    test::writeText(data_.path() / "drive-token.json",
                    json{{"email", email}, {"refresh", refresh}}.dump());
  }

  test::TempDir profile_;
  test::TempDir data_;
  test::TempDir updates_;
};

TEST_F(DriveCallbackViewTest, StatusAnswersThroughTheCallbackWithTheCallersId) {
  struct Case {
    const char* name;
    bool token;  // a token file is stored with these fields
    std::string refresh;
    std::string email;
    json answer;
  };
  const std::vector<Case> cases = {
      {"no token: signed out", false, "", "", {{"email", ""}, {"ok", true}, {"signed", false}}},
      {"stored token: signed in",
       true,
       "1//refresh",
       "sara@example.com",
       {{"email", "sara@example.com"}, {"ok", true}, {"signed", true}}},
      {"token without refresh: signed out",
       true,
       "",
       "old@example.com",
       {{"email", "old@example.com"}, {"ok", true}, {"signed", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // fs::remove returns false without throwing when the file is absent, so every case, the first
    // included, starts without a token.
    fs::remove(data_.path() / "drive-token.json");
    if (c.token) storeToken(c.refresh, c.email);
    // With updOn false, kelvorUpd is never bound; the hasUpd check below relies on that.
    const json out = runPage(pageWith(R"(
      out.results.push(await ask(kelvorDrive, ["status", "{}"], "cb-1"));
    )"),
                             false);
    ASSERT_TRUE(out.is_object()) << out;
    EXPECT_EQ(out.value("hasUpd", ""), "undefined") << "kelvorUpd exists only with updates on";
    ASSERT_EQ(out["results"].size(), 1U);
    const json& result = out["results"][0];
    EXPECT_EQ(result["returned"], nullptr) << "the call itself answers null at once";
    EXPECT_EQ(result["id"], "cb-1");
    EXPECT_EQ(result["kind"], "string") << "the answer arrives as JSON text";
    // Comparing parsed JSON makes the check ignore key order and spacing. The third case shows the
    // stored email is still reported when refresh is empty, but with signed false.
    EXPECT_EQ(json::parse(result.value("text", ""), nullptr, false), c.answer);
    EXPECT_EQ(out["strays"], 1) << "an unknown id reaches no waiting call";
    EXPECT_EQ(out["waiting"], 0);
  }
}

TEST_F(DriveCallbackViewTest, AnswersFindTheirCallsAndOddIdsComeBackExactly) {
  storeToken("1//refresh", "sara@example.com");
  {
    // The same upd::lock guards this write and the read at the end of the test. writeActive
    // answers an empty string on success.
    const std::lock_guard held(upd::lock());
    ASSERT_EQ(upd::writeActive(updates_.path(), 190, "2.18.0", 0, false), "");
  }
  // Quotes, a script end tag, a line separator and Arabic must survive the trip into the
  // evaluated callback unchanged and must not break out of its string literal.
  const json out = runPage(pageWith(R"(
      const odd = "cb-\"q'<\/script>\u2028ن\\";
      out.results.push(await ask(kelvorDrive, ["status", "{}"], odd));
      out.results.push(await ask(kelvorDrive, ["signout", "{}"], "cb-2"));
      out.results.push(await ask(kelvorDrive, ["status", "{}"], "cb-3"));
      out.results.push(await ask(kelvorUpd, ["status"], "u4"));
      out.results.push(await ask(kelvorUpd, ["ok:190"], "u5"));
      out.results.push(await ask(kelvorUpd, ["nonsense"], "u6"));
      const both = await Promise.all([
        ask(kelvorDrive, ["status", "{}"], "cb-7"),
        ask(kelvorUpd, ["status"], "u8"),
      ]);
      out.results.push(...both);
      out.odd = odd;
    )"),
                           true);
  ASSERT_TRUE(out.is_object()) << out;
  ASSERT_EQ(out["results"].size(), 8U);
  struct Expected {
    json id;
    json answer;  // parsed for Drive, plain text for updates
    bool drive;
  };
  // Index 1 is a signout, which is why every later Drive status is signed out. "ok:190" and
  // "nonsense" both answer empty text, so only the record check at the end tells them apart.
  const std::vector<Expected> expected = {
      {out["odd"], {{"email", "sara@example.com"}, {"ok", true}, {"signed", true}}, true},
      {"cb-2", {{"ok", true}}, true},
      {"cb-3", {{"email", ""}, {"ok", true}, {"signed", false}}, true},
      {"u4", "190|2.18.0", false},
      {"u5", "", false},
      {"u6", "", false},
      {"cb-7", {{"email", ""}, {"ok", true}, {"signed", false}}, true},
      {"u8", "190|2.18.0", false},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const json& result = out["results"][i];
    EXPECT_EQ(result["returned"], nullptr);
    EXPECT_EQ(result["id"], expected[i].id);
    const std::string text = result.value("text", "");
    // Drive answers are parsed as JSON, while update answers are wrapped as a plain json string,
    // so one EXPECT covers both kinds.
    EXPECT_EQ(expected[i].drive ? json::parse(text, nullptr, false) : json(text),
              expected[i].answer);
  }
  EXPECT_EQ(out["strays"], 1);
  EXPECT_EQ(out["waiting"], 0);
  const std::lock_guard held(upd::lock());
  const auto record = upd::ReadActive(updates_.path());
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->ok) << "the page's \"ok:190\" confirmed the installed bundle";
}

}  // namespace
}  // namespace kv
