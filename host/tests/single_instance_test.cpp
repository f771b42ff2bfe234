/*
 * Checks the single-instance rule in three layers. takePort is driven by scripted callbacks:
 * listen answers, a version probe, a callback recording that other copies were ended, and a sleep.
 * Each table row fixes the outcome, whether others were ended and how many 500 ms sleeps occurred.
 * runningVer is run against local servers whose /__ver answers as each case needs. RealCopies then
 * spawns real executables, sharing one temporary home, on the fixed port 38417, and watches which
 * process keeps it.
 */
#include "src/single_instance.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace kv {
namespace {

using namespace std::chrono_literals;

// One takePort case. listenResults are consumed one per attempt; the other fields are the expected
// results.
struct PortScript {
  const char* name;
  std::vector<bool> listenResults;  // answers of successive listen attempts
  std::string probeAnswer;
  PortOutcome outcome;
  bool othersEnded;
  int sleeps;
};

class TakePort : public testing::TestWithParam<PortScript> {};

TEST_P(TakePort, FollowsTheSingleInstanceRule) {
  const PortScript& script = GetParam();
  std::size_t attempts = 0;
  bool ended = false;
  int sleeps = 0;
  int probes = 0;
  // The listen callback yields successive listenResults and false once they run out. The version
  // passed in is compared with probeAnswer, and every sleep must ask for 500 ms.
  const auto outcome = takePort(
      [&] { return attempts < script.listenResults.size() && script.listenResults[attempts++]; },
      "2.17.128",
      [&] {
        ++probes;
        return script.probeAnswer;
      },
      [&] { ended = true; },
      [&](int ms) {
        EXPECT_EQ(ms, 500);
        ++sleeps;
      });
  EXPECT_EQ(outcome, script.outcome);
  EXPECT_EQ(ended, script.othersEnded);
  EXPECT_EQ(sleeps, script.sleeps);
  // The probe is expected exactly once when the first listen fails, and never when the port was
  // free.
  EXPECT_EQ(probes, script.listenResults.front() ? 0 : 1);
}

// Traces: when the probe matches the own version, the result is Guest with nothing ended. For
// 2.17.127, others are ended and there are two sleeps before the third listen succeeds. A silent
// holder gets nine failed listens with eight sleeps between them, giving NoServer even though
// others were ended.
INSTANTIATE_TEST_SUITE_P(
    SingleInstance, TakePort,
    testing::Values(
        PortScript{"FreePort", {true}, "", PortOutcome::Serving, false, 0},
        PortScript{"SameVersionIsLeftAlone", {false}, "2.17.128", PortOutcome::Guest, false, 0},
        PortScript{
            "OtherVersionIsEnded", {false, false, true}, "2.17.127", PortOutcome::Serving, true, 2},
        PortScript{"OldCopyIsEnded", {false, true}, "old", PortOutcome::Serving, true, 1},
        PortScript{"SilentHolderGetsEightRetries",
                   {false, false, false, false, false, false, false, false, false},
                   "",
                   PortOutcome::NoServer,
                   true,
                   8}),
    [](const testing::TestParamInfo<PortScript>& info) { return info.param.name; });

// A server on a free port whose "/__ver" answers as told.
class VersionServer {
 public:
  // Same start-up as Orders: bind a free loopback port, listen on a thread, and spin until running
  // so url() can be used at once.
  explicit VersionServer(httplib::Server::Handler handler) {
    server_.Get("/__ver", std::move(handler));
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~VersionServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/__ver"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Expectations: a 200 response gives its body; a non-200 response gives "old" even with a version
// body; a 100000-byte body is cut to its first 64 characters; a refused connection on port 1 gives
// an empty string.
TEST(RunningVer, AnswersTheBodyOldOrNothing) {
  VersionServer ok([](const httplib::Request&, httplib::Response& r) {
    r.set_content("2.17.128", "text/plain");
  });
  EXPECT_EQ(runningVer(ok.url()), "2.17.128");

  VersionServer failing([](const httplib::Request&, httplib::Response& r) {
    r.status = 500;
    r.set_content("2.17.128", "text/plain");
  });
  EXPECT_EQ(runningVer(failing.url()), "old");

  VersionServer chatty([](const httplib::Request&, httplib::Response& r) {
    r.set_content(std::string(100000, 'v'), "text/plain");
  });
  EXPECT_EQ(runningVer(chatty.url()), std::string(64, 'v'));

  EXPECT_EQ(runningVer("http://127.0.0.1:1/__ver"), "");
}

TEST(RunningVer, GivesUpAfterOneAndAHalfSeconds) {
  VersionServer slow([](const httplib::Request&, httplib::Response& r) {
    std::this_thread::sleep_for(3s);
    r.set_content("2.17.128", "text/plain");
  });
  const auto start = std::chrono::steady_clock::now();
  // The handler sleeps 3 s, so finishing under 2.5 s with an empty answer shows runningVer gave up
  // instead of waiting.
  EXPECT_EQ(runningVer(slow.url()), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

// Real copies of the host on the fixed port. These need a display and a private network and
// process namespace (scripts/isolated), since a new copy ends every other process of its name.
class Copy {
 public:
  // Same environment trimming as in the shared-window test, but no page script is set.
  Copy(const std::string& executable, const std::filesystem::path& home) {
    std::vector<std::string> env;
    for (char** item = environ; *item != nullptr; ++item) {
      const std::string entry = *item;
      if (entry.starts_with("HOME=") || entry.starts_with("XDG_")) continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = executable;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  ~Copy() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  bool running() {
    if (pid_ <= 0 || exited_) return false;
    // The exit is remembered once reaped, so later calls return false without calling waitpid
    // again.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

std::string servedVersion() { return test::httpGet("http://127.0.0.1:38417/__ver").body; }

// Polls every 50 ms and checks once more after the deadline, so a condition that becomes true
// right at the limit still counts.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

class RealCopies : public testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display: run in scripts/isolated";
  }
  test::TempDir home_;
};

TEST_F(RealCopies, SecondCopyOfTheSameVersionLeavesTheFirstAlone) {
  Copy first(KV_TEST_HOST, home_.path());
  ASSERT_TRUE(waitFor([] { return servedVersion() == KV_TEST_APP_VER; }, 10s));
  // The window request file is written once the first window exists.
  ASSERT_TRUE(waitFor(
      [this] {
        // The second copy starts only after this file exists, so it meets a first copy that
        // already has a window.
        return std::filesystem::exists(home_.path() / "config" / "Kelvora" / "window-request.json");
      },
      20s));
  Copy second(KV_TEST_HOST, home_.path());
  // The second copy hands its window to the first and ends; the first stays and keeps serving.
  EXPECT_TRUE(waitFor([&second] { return !second.running(); }, 20s));
  EXPECT_TRUE(first.running());
  EXPECT_EQ(servedVersion(), KV_TEST_APP_VER);
}

TEST_F(RealCopies, CopyOfAnotherVersionEndsTheFirstAndTakesThePort) {
  Copy first(KV_TEST_HOST, home_.path());
  ASSERT_TRUE(waitFor([] { return servedVersion() == KV_TEST_APP_VER; }, 10s));
  const auto start = std::chrono::steady_clock::now();
  Copy newer(KV_TEST_OTHER_HOST, home_.path());
  // The copy with the other version must own the port within 5 s of starting, and the first copy
  // must be gone 2 s later.
  EXPECT_TRUE(waitFor([] { return servedVersion() == KV_TEST_APP_VER "-other"; }, 6s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(waitFor([&] { return !first.running(); }, 2s));
  EXPECT_TRUE(newer.running());
}

TEST_F(RealCopies, HolderAnsweringNonOkCountsAsOldAndIsEnded) {
  // A copy of our image name whose version probe fails with 500.
  Copy broken(KV_TEST_BROKEN_HOST, home_.path());
  ASSERT_TRUE(
      waitFor([] { return test::httpGet("http://127.0.0.1:38417/__ver").status == 500; }, 10s));
  Copy host(KV_TEST_HOST, home_.path());
  EXPECT_TRUE(waitFor([] { return servedVersion() == KV_TEST_APP_VER; }, 6s));
  EXPECT_TRUE(waitFor([&] { return !broken.running(); }, 2s));
}

}  // namespace
}  // namespace kv
