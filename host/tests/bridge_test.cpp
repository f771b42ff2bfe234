// Which page functions are bound, in which order, and how asynchronous answers reach the page.
#include "src/bridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "src/upd.h"
#include "support/test_support.h"

namespace kv::bridge {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::TempDir;

// Records bindings and scripts; dispatched actions wait until the test runs them, as the UI
// thread would.
class RecordingView final : public platform::BrowserView {
 public:
  void* windowHandle() override { return nullptr; }
  void bind(const std::string& name, std::size_t arity, platform::BoundFunction function) override {
    names.push_back(name);
    arities[name] = arity;
    functions[name] = std::move(function);
  }
  void navigate(const std::string&) override {}
  void evaluate(const std::string& script) override { scripts.push_back(script); }
  void dispatch(std::function<void()> action) override {
    std::lock_guard guard(mutex_);
    queued_.push_back(std::move(action));
  }
  void run() override {}
  void destroy() override {}

  // Runs the first dispatched action, waiting up to five seconds for one.
  bool runDispatched() {
    for (int wait = 0; wait < 500; ++wait) {
      std::function<void()> action;
      {
        std::lock_guard guard(mutex_);
        if (!queued_.empty()) {
          action = std::move(queued_.front());
          queued_.pop_front();
        }
      }
      if (action) {
        action();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::vector<std::string> names;
  std::map<std::string, std::size_t> arities;
  std::map<std::string, platform::BoundFunction> functions;
  std::vector<std::string> scripts;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
};

class FixedDialog final : public platform::FileDialog {
 public:
  explicit FixedDialog(fs::path answer) : answer_(std::move(answer)) {}
  fs::path pick(const platform::PickRequest&) override { return answer_; }

 private:
  fs::path answer_;
};

DriveBinding echoDrive() {
  return [](Reply reply) -> platform::BoundFunction {
    return [reply](const std::vector<std::string>& args) -> std::optional<nlohmann::json> {
      reply(args.at(2), R"({"ok":true,"op":")" + args.at(0) + "\"}");
      return std::nullopt;
    };
  };
}

TEST(BindBridge, BindsTheFunctionsInOrderWithTheirArities) {
  struct Case {
    const char* label;
    bool drive;
    bool updOn;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"everything",
       true,
       true,
       {"kelvorSave", "kelvorExport", "kelvorDrive", "kelvorOpen", "kelvorAuto", "kelvorAutoPart",
        "kelvorUpd"}},
      {"updates off",
       true,
       false,
       {"kelvorSave", "kelvorExport", "kelvorDrive", "kelvorOpen", "kelvorAuto", "kelvorAutoPart"}},
      {"no relay",
       false,
       true,
       {"kelvorSave", "kelvorExport", "kelvorOpen", "kelvorAuto", "kelvorAutoPart", "kelvorUpd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingView view;
    TaskGroup tasks;
    bindBridge(
        view, {.drive = c.drive ? echoDrive() : DriveBinding(), .updOn = c.updOn, .tasks = &tasks});
    EXPECT_EQ(view.names, c.names);
  }
  RecordingView view;
  TaskGroup tasks;
  bindBridge(view, {.drive = echoDrive(), .updOn = true, .tasks = &tasks});
  EXPECT_EQ(view.arities, (std::map<std::string, std::size_t>{{"kelvorSave", 1},
                                                              {"kelvorExport", 2},
                                                              {"kelvorDrive", 3},
                                                              {"kelvorOpen", 0},
                                                              {"kelvorAuto", 1},
                                                              {"kelvorAutoPart", 3},
                                                              {"kelvorUpd", 2}}));
}

TEST(BindBridge, UpdAnswersNullAtOnceAndLaterThroughTheCallback) {
  TempDir folder;
  ASSERT_EQ(upd::writeActive(folder.path(), 190, "2.17.130", 0, false), "");
  RecordingView view;
  TaskGroup tasks;
  bindBridge(view,
             {.updOn = true, .updateDir = folder.path(), .embeddedCode = 188, .tasks = &tasks});

  const auto immediate = view.functions.at("kelvorUpd")({"status", "u\"7</script>"});

  EXPECT_FALSE(immediate.has_value());
  ASSERT_TRUE(view.runDispatched());
  ASSERT_EQ(view.scripts.size(), 1u);
  EXPECT_EQ(view.scripts[0], R"(window.__driveCb("u\"7</script>","190|2.17.130"))");
}

TEST(BindBridge, DriveRepliesGoThroughTheSameCallback) {
  RecordingView view;
  bindBridge(view, {.drive = echoDrive()});

  EXPECT_FALSE(view.functions.at("kelvorDrive")({"list", "{}", "cb-1"}).has_value());

  ASSERT_TRUE(view.runDispatched());
  EXPECT_EQ(view.scripts, std::vector<std::string>{
                              R"(window.__driveCb("cb-1","{\"ok\":true,\"op\":\"list\"}"))"});
}

TEST(BindBridge, FileFunctionsAnswerTheirResultDirectly) {
  TempDir folder;
  const fs::path target = folder.path() / "r.csv";
  FixedDialog dialog(target);
  RecordingView view;
  bindBridge(view, {.dialog = &dialog});

  EXPECT_EQ(view.functions.at("kelvorExport")({"r.csv", "base64:YSxi"}),
            nlohmann::json(target.string()));
  EXPECT_EQ(readText(target), "a,b");
  EXPECT_EQ(view.functions.at("kelvorAuto")({"   "}), nlohmann::json(""));
}

// A task that outlives the window (it ignores the stop, as a slow file write might) answers
// after the window is gone: the closed gate drops the answer, and nothing touches the freed
// view (the AddressSanitizer build checks that).
TEST(BindBridge, AnAnswerAfterTheWindowWentIsDropped) {
  TaskGroup tasks;
  std::atomic<bool> answered = false;
  auto view = std::make_unique<RecordingView>();
  const auto gate =
      bindBridge(*view, {.drive = [&tasks, &answered](Reply reply) -> platform::BoundFunction {
        return [&tasks, &answered, reply](const std::vector<std::string>& args) {
          tasks.start([reply, id = args.at(2), &answered] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            reply(id, "late");
            answered = true;
          });
          return std::optional<nlohmann::json>();
        };
      }});
  EXPECT_FALSE(view->functions.at("kelvorDrive")({"get", "{}", "cb-1"}).has_value());

  gate->close();
  EXPECT_FALSE(tasks.stop(std::chrono::milliseconds(10))) << "the task is let go, still running";
  view.reset();
  for (int wait = 0; wait < 500 && !answered; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(answered);
}

TEST(JsonStringLiteral, QuotesTextForAScript) {
  struct Case {
    std::string text;
    std::string literal;
  };
  for (const Case& c : std::vector<Case>{{"plain", R"("plain")"},
                                         {"a\"b\\c", R"("a\"b\\c")"},
                                         {"line\nbreak", R"("line\nbreak")"},
                                         {"كلفورا", "\"كلفورا\""},
                                         {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""}}) {
    EXPECT_EQ(jsonStringLiteral(c.text), c.literal);
  }
}

}  // namespace
}  // namespace kv::bridge
