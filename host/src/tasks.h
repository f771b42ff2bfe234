#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Background work of the host and the one signal that ends it when the window closes.
namespace kv {

// Set once, never cleared. Work that may block (a download, a wait for the browser) asks it or
// registers a wake-up, so that closing the window never waits for the network.
class StopToken {
 public:
  StopToken() = default;
  StopToken(const StopToken&) = delete;
  StopToken& operator=(const StopToken&) = delete;

  bool stopped() const;
  // Sets the signal and runs every registered wake-up once, outside the token's lock.
  void stop();
  // Sleeps for at most `limit`; true when the signal was set (at once when already set).
  bool waitFor(std::chrono::milliseconds limit) const;
  // `wake` runs once when the signal is set, or at once when it already is. The returned key
  // takes it back; a wake-up must be taken back before what it touches goes away. Wake-ups run
  // under the token's lock: they must be short and must not use the token.
  std::size_t onStop(std::function<void()> wake);
  void forget(std::size_t key);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopped_ = false;
  std::size_t nextKey_ = 0;
  std::map<std::size_t, std::function<void()>> wakes_;
};

// Registers a wake-up for the life of a scope; a null token registers nothing.
class StopWake {
 public:
  StopWake(const std::shared_ptr<StopToken>& token, std::function<void()> wake);
  ~StopWake();
  StopWake(const StopWake&) = delete;
  StopWake& operator=(const StopWake&) = delete;

 private:
  std::shared_ptr<StopToken> token_;
  std::size_t key_ = 0;
};

// Threads started for background work, all stopped together. Each task must end soon after
// the group's token is set; stop() waits a bounded time for that and joins them.
class TaskGroup {
 public:
  TaskGroup();
  // Stops and waits at most the default limit.
  ~TaskGroup();
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  const std::shared_ptr<StopToken>& token() const { return token_; }
  // Runs `work` on a new thread; false (and nothing runs) when stopped or no thread started.
  bool start(std::function<void()> work);
  // Sets the token and waits at most `limit` for every task. True when all ended and were
  // joined; otherwise the rest are let go, and they must touch nothing their caller owns.
  bool stop(std::chrono::milliseconds limit = kDefaultLimit);

  static constexpr std::chrono::milliseconds kDefaultLimit{1'000};

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0;
    std::vector<std::thread> threads;
  };
  std::shared_ptr<StopToken> token_;
  std::shared_ptr<State> state_;
};

}  // namespace kv
