// The real executable (test build) in its real windows, on a virtual display. A later copy of
// the same version opens its window in the first copy's engine, so both windows share their
// data; closing a window right after a change keeps the change. A script of the test build
// runs in every page and takes its orders from this test over loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "window_closer.h"

// Copy reads `environ` to build each child's environment from the test's own.
extern char** environ;

namespace kv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// windowsTitled matches this title with an anchored pattern, so only windows whose title carries
// exactly this build's version are counted.
constexpr const char* kTitle = "كلفورا " KV_TEST_APP_VER;

// Runs in every page of the window. Each window keeps one id across reloads (sessionStorage is
// per window), asks for its next order and reports each result.
std::string pageScript(int port) {
  // The port is spliced between two raw string pieces, so pages talk only to this test's Orders
  // server. The loop asks /next with its window id. On "wait" it sleeps 25 ms and asks again. Any
  // other order runs the method of `run` with that name, and its result is posted to /report,
  // tried up to 50 times 100 ms apart. A thrown error becomes a "failed: ..." string, so the loop
  // keeps going. In add, the value is set through the HTMLInputElement.prototype setter and then
  // an input event is dispatched, so code watching the field sees the change.
  return R"JS((() => {
  const base = "http://127.0.0.1:)JS" +
         std::to_string(port) + R"JS(";
  let id = sessionStorage.getItem("kv-test-window");
  if (!id) {
    id = String(Math.random()).slice(2);
    sessionStorage.setItem("kv-test-window", id);
  }
  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
  const until = async (test, ms) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value || Date.now() > end) return value;
      await sleep(25);
    }
  };
  const nameInput = () => {
    const label = [...document.querySelectorAll("label")].find(
      (l) => l.textContent.trim() === "اسم العميل");
    return label ? document.getElementById(label.htmlFor) : null;
  };
  // The parties as the store holds them, in every party slot.
  const partyNames = async () => {
    const store = await until(() => window.__kvStore, 20000);
    const names = [];
    for (const key of ["acct.slot1.v1", "acct.slot2.v1", "acct.slot3.v1"]) {
      const handle = store.openKey(key, []);
      await handle.ready;
      for (const party of handle.value() ?? []) names.push(party.name);
    }
    return names;
  };
  const heard = [];
  const channel = new BroadcastChannel("kv-test");
  channel.onmessage = (event) => heard.push(event.data);
  const run = {
    async names() {
      return partyNames();
    },
    async add(order) {
      // The customers list holds the form; another screen may be open after a reload.
      await until(() => nameInput() || document.querySelector("nav, aside"), 20000);
      if (!nameInput()) {
        const link = [...document.querySelectorAll("button, a")].find(
          (e) => e.textContent.trim() === "العملاء");
        link?.click();
      }
      const input = await until(nameInput, 20000);
      if (!input) return "no form";
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(
        input, order.name);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      await sleep(0);
      input.form.requestSubmit();
      // Adding opens the new customer's ledger, which shows the name.
      const shown = await until(() => document.body.innerText.includes(order.name), 5000);
      return shown ? "added" : "not shown";
    },
    async flush() {
      if (typeof window.__kvFlush === "function") await window.__kvFlush();
      else await sleep(1000);
      return "flushed";
    },
    async say(order) {
      channel.postMessage(order.text);
      return "said";
    },
    async heard() {
      await until(() => heard.length > 0, 5000);
      return heard;
    },
  };
  (async () => {
    for (;;) {
      let order;
      try {
        order = await (await fetch(base + "/next?w=" + id)).json();
      } catch {
        await sleep(100);
        continue;
      }
      if (order.do === "wait") {
        await sleep(25);
        continue;
      }
      let result;
      try {
        result = await run[order.do](order);
      } catch (error) {
        result = "failed: " + error;
      }
      for (let attempt = 0; attempt < 50; attempt++) {
        try {
          await fetch(base + "/report?w=" + id, { method: "POST", body: JSON.stringify(result) });
          break;
        } catch {
          await sleep(100);
        }
      }
    }
  })();
})();)JS";
}

// The test's side of the orders: windows are numbered in the order they first ask.
class Orders {
 public:
  // Routes are registered before binding. bind_to_any_port picks a free loopback port, which
  // pageScript embeds, and listening runs on a separate thread. The spin loop at the end keeps the
  // constructor from returning before the server answers, so the first page request is never
  // refused.
  Orders() {
    // Every page polls; a connection kept open would hold a worker, so each request is alone.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    server_.set_keep_alive_max_count(1);
    // Pages come from another origin, so their fetch calls can read the answers only with this
    // wildcard header.
    server_.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    // The first request from an unknown id appends it to windows_, which fixes its number for
    // window(n), and wakes any waiter. Orders go out oldest first, each once; a window with
    // nothing queued gets {"do":"wait"}.
    server_.Get("/next", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(mutex_);
      const std::string id = request.get_param_value("w");
      if (std::find(windows_.begin(), windows_.end(), id) == windows_.end()) {
        windows_.push_back(id);
        changed_.notify_all();
      }
      // operator[] creates an empty queue for an id seen for the first time, so the empty check
      // below is always valid.
      auto& queue = orders_[id];
      json order = {{"do", "wait"}};
      if (!queue.empty()) {
        order = queue.front();
        queue.pop_front();
      }
      response.set_content(order.dump(), "application/json");
    });
    server_.Post("/report", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(mutex_);
      // Parsing with exceptions off turns a body that is not JSON into a discarded value instead
      // of throwing in the handler. It is still stored and counted as a report.
      last_ = json::parse(request.body, nullptr, false);
      // Reports per window are only ever appended, so ask can detect a new one by comparing
      // counts.
      reports_[request.get_param_value("w")].push_back(last_);
      changed_.notify_all();
      response.set_content("", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // listen_after_bind returns only after stop, so the join must come second or it would block
  // forever.
  ~Orders() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

  // Id of the window that asked n-th (0-based), once it has asked.
  std::optional<std::string> window(std::size_t n, std::chrono::seconds limit = 30s) {
    // For example, window(1) returns once windows_ holds two ids. It returns nullopt if fewer than
    // n+1 windows have asked within the limit.
    std::unique_lock guard(mutex_);
    if (!changed_.wait_for(guard, limit, [&] { return windows_.size() > n; })) return std::nullopt;
    return windows_[n];
  }
  // The last report of any window, for a failure message.
  std::string last() {
    std::lock_guard guard(mutex_);
    return last_.dump();
  }
  std::size_t windowCount() {
    std::lock_guard guard(mutex_);
    return windows_.size();
  }
  // Gives the window an order and waits for its report.
  json ask(const std::string& id, json order, std::chrono::seconds limit = 60s) {
    // The count is taken and the order queued under one lock, so the window cannot take the order
    // and report before `before` is known.
    std::unique_lock guard(mutex_);
    const std::size_t before = reports_[id].size();
    orders_[id].push_back(std::move(order));
    if (!changed_.wait_for(guard, limit, [&] { return reports_[id].size() > before; })) {
      // The JSON string "no report" fails the callers' equality checks and still shows up readably
      // in the failure output.
      return "no report";
    }
    return reports_[id].back();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // mutex_ guards windows_, orders_, reports_ and last_. changed_ is notified on every new window
  // and every report.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> windows_;
  std::map<std::string, std::deque<json>> orders_;
  std::map<std::string, std::vector<json>> reports_;
  json last_;
};

// One copy of the host with its own home folder and the page script.
class Copy {
 public:
  // The child gets the parent's environment minus HOME and every XDG_ variable, pointed instead at
  // the given home. Copies built with the same home therefore share config and data folders, and
  // each loads the page script named by KELVORA_TEST_PAGE_SCRIPT.
  Copy(const fs::path& home, const fs::path& script) {
    std::vector<std::string> env;
    for (char** item = environ; *item != nullptr; ++item) {
      const std::string entry = *item;
      if (entry.starts_with("HOME=") || entry.starts_with("XDG_")) continue;
      env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("KELVORA_TEST_PAGE_SCRIPT=" + script.string());
    std::vector<char*> envp;
    // These pointers point into env's strings, which stay alive until posix_spawn has returned.
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KV_TEST_HOST;
    char* argv[] = {program.data(), nullptr};
    // A failed spawn leaves pid_ at -1, and exited() reports that as already ended.
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
  }
  ~Copy() {
    // A copy still running at scope end is killed and reaped, so no child outlives its test.
    if (!exited()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  pid_t pid() const { return pid_; }
  bool exited() {
    if (pid_ <= 0) return true;
    // The status is cached once the child is reaped, because a second waitpid on the same pid
    // would no longer find it.
    if (!status_ && waitpid(pid_, &raw_, WNOHANG) == pid_) status_ = raw_;
    return status_.has_value();
  }
  // Exit status once the process ended within the limit; -1 when it did not end, -2 when a
  // signal ended it.
  int exitStatus(std::chrono::milliseconds limit) {
    // Polls every 20 ms until the deadline. For example, a copy that returns 0 from main gives 0,
    // and one ended by SIGKILL gives -2.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exited() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    if (!exited()) return -1;
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -2;
  }

 private:
  pid_t pid_ = -1;
  int raw_ = 0;
  std::optional<int> status_;
};

std::string run(const std::string& command) {
  std::string out;
  // Runs the command through the shell and collects everything it prints to stdout; if popen fails
  // the result is empty.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// Our windows on the display, by their title.
std::vector<std::string> windowsTitled() {
  std::vector<std::string> ids;
  std::string line;
  // stderr is discarded, so when no window matches the output is empty and no ids are returned.
  for (const char c : run(std::string("xdotool search --name '^") + kTitle + "$' 2>/dev/null")) {
    if (c == '\n') {
      if (!line.empty()) ids.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return ids;
}

// atoi gives 0 for empty or non-numeric output, and 0 never equals a spawned copy's pid.
pid_t windowPid(const std::string& window) {
  return static_cast<pid_t>(
      std::atoi(run("xdotool getwindowpid " + window + " 2>/dev/null").c_str()));
}

bool closeLikeTheWindowManager(const std::string& window) { return WindowCloser().close(window); }

// Each wanted name must occur as a substring of some string entry; non-string entries, order and
// extra names are ignored. For example, ["x from a", "b"] with {"x"} passes. A report that is not
// an array, such as "no report", fails.
bool lists(const json& names, const std::vector<std::string>& wanted) {
  if (!names.is_array()) return false;
  for (const std::string& name : wanted) {
    bool found = false;
    for (const auto& row : names)
      found = found || (row.is_string() && row.get<std::string>().find(name) != std::string::npos);
    if (!found) return false;
  }
  return true;
}

class SharedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip happens before any copy is spawned. The script is written with this fixture's
    // server port, so each test's pages report to its own Orders.
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display: run in scripts/isolated";
    test::writeText(script(), pageScript(orders_.port()));
  }
  fs::path script() const { return files_.path() / "page.js"; }

  // orders_ is declared first, so its server is already listening by the time SetUp reads the
  // port.
  Orders orders_;
  test::TempDir home_;
  test::TempDir files_;
};

// Windows are numbered by their first request. a comes from serving; b and c are the windows that
// the later and third copies hand over before exiting. After the block, serving has ended, so d is
// window 3 of a fresh copy on the same home.
TEST_F(SharedWindowTest, ASecondCopyOpensItsWindowInTheFirstCopysEngine) {
  const std::string first = "سالم من النافذة الأولى";
  const std::string second = "كريم من النافذة التانية";
  {
    Copy serving(home_.path(), script());
    const auto a = orders_.window(0);
    ASSERT_TRUE(a) << "the first window never asked for orders";
    ASSERT_EQ(orders_.ask(*a, {{"do", "add"}, {"name", first}}), "added");
    ASSERT_EQ(orders_.ask(*a, {{"do", "flush"}}), "flushed");

    Copy later(home_.path(), script());
    // 0 means the later copy ended on its own within 20 s instead of being killed by the
    // destructor.
    EXPECT_EQ(later.exitStatus(20s), 0) << "the later copy should hand over and end";
    const auto b = orders_.window(1);
    ASSERT_TRUE(b) << "no second window";
    // Both windows belong to the serving copy's process.
    const std::vector<std::string> windows = windowsTitled();
    ASSERT_EQ(windows.size(), 2u);
    // Every window must have serving's pid; this is what shows both windows live in one process.
    for (const std::string& window : windows) EXPECT_EQ(windowPid(window), serving.pid());
    EXPECT_FALSE(serving.exited());

    // One storage: the second window reads what the first wrote, and writes beside it.
    EXPECT_TRUE(lists(orders_.ask(*b, {{"do", "names"}}), {first})) << orders_.last();
    ASSERT_EQ(orders_.ask(*b, {{"do", "add"}, {"name", second}}), "added");
    ASSERT_EQ(orders_.ask(*b, {{"do", "flush"}}), "flushed");
    // And one engine: its pages hear each other.
    ASSERT_EQ(orders_.ask(*b, {{"do", "say"}, {"text", "مرحبا"}}), "said");
    // a's page keeps every message its channel received, so hearing b's text proves both pages
    // share one engine.
    EXPECT_EQ(orders_.ask(*a, {{"do", "heard"}}), json::array({"مرحبا"}));

    // A third window of the same engine sees what both wrote.
    Copy third(home_.path(), script());
    EXPECT_EQ(third.exitStatus(20s), 0);
    const auto c = orders_.window(2);
    ASSERT_TRUE(c);
    EXPECT_TRUE(lists(orders_.ask(*c, {{"do", "names"}}), {first, second})) << orders_.last();

    for (const std::string& window : windowsTitled()) {
      ASSERT_TRUE(closeLikeTheWindowManager(window));
    }
    // Every titled window was closed the way the window manager closes one, so serving must now
    // exit with status 0 on its own.
    EXPECT_EQ(serving.exitStatus(20s), 0) << "closing every window should end the copy cleanly";
  }
  // The earlier copies have all been reaped by now. Reading both names here proves they were
  // written to the shared home, not only held in memory.
  Copy again(home_.path(), script());
  const auto d = orders_.window(3);
  ASSERT_TRUE(d);
  EXPECT_TRUE(lists(orders_.ask(*d, {{"do", "names"}}), {first, second})) << orders_.last();
}

TEST_F(SharedWindowTest, ClosingRightAfterAChangeKeepsIt) {
  const std::string name = "عميل قبل القفل";
  {
    Copy host(home_.path(), script());
    const auto a = orders_.window(0);
    ASSERT_TRUE(a);
    const std::vector<std::string> windows = windowsTitled();
    ASSERT_EQ(windows.size(), 1u);
    // The closer is built before the add, so only the close call itself lies between the shown
    // change and the close request.
    WindowCloser closer;
    ASSERT_EQ(orders_.ask(*a, {{"do", "add"}, {"name", name}}), "added");
    // At once, before the store's own delayed write would have run.
    const auto reported = std::chrono::steady_clock::now();
    ASSERT_TRUE(closer.close(windows.front()));
    // The delay is printed for inspection, not asserted. The check that counts is the name
    // surviving into the next copy.
    const auto asked = std::chrono::steady_clock::now() - reported;
    EXPECT_EQ(host.exitStatus(20s), 0);
    std::cout << "close asked "
              << std::chrono::duration_cast<std::chrono::milliseconds>(asked).count()
              << " ms after the change was shown\n";
  }
  // A fresh copy on the same home must find the name that was added just before the close.
  Copy again(home_.path(), script());
  const auto b = orders_.window(1);
  ASSERT_TRUE(b);
  EXPECT_TRUE(lists(orders_.ask(*b, {{"do", "names"}}), {name})) << orders_.last();
}

}  // namespace
}  // namespace kv
