#include "src/tasks.h"

#include <utility>

namespace kv {

bool StopToken::stopped() const {
  const std::lock_guard guard(mutex_);
  return stopped_;
}

void StopToken::stop() {
  {
    const std::lock_guard guard(mutex_);
    if (stopped_) return;
    stopped_ = true;
    // Under the lock, so a wake-up never runs after forget() returned.
    for (auto& [key, wake] : wakes_) {
      try {
        wake();
      } catch (...) {
        // A wake-up that fails still lets the others run.
      }
    }
    wakes_.clear();
  }
  changed_.notify_all();
}

bool StopToken::waitFor(std::chrono::milliseconds limit) const {
  std::unique_lock guard(mutex_);
  return changed_.wait_for(guard, limit, [this] { return stopped_; });
}

std::size_t StopToken::onStop(std::function<void()> wake) {
  const std::lock_guard guard(mutex_);
  if (stopped_) {
    wake();
    return 0;
  }
  wakes_.emplace(++nextKey_, std::move(wake));
  return nextKey_;
}

void StopToken::forget(std::size_t key) {
  const std::lock_guard guard(mutex_);
  wakes_.erase(key);
}

StopWake::StopWake(const std::shared_ptr<StopToken>& token, std::function<void()> wake)
    : token_(token) {
  if (token_) key_ = token_->onStop(std::move(wake));
}

StopWake::~StopWake() {
  if (token_) token_->forget(key_);
}

TaskGroup::TaskGroup() : token_(std::make_shared<StopToken>()), state_(std::make_shared<State>()) {}

TaskGroup::~TaskGroup() { stop(); }

bool TaskGroup::start(std::function<void()> work) {
  const std::lock_guard guard(state_->mutex);
  if (token_->stopped()) return false;
  ++state_->running;  // before the thread exists, which may end at once
  try {
    state_->threads.emplace_back([state = state_, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        // Background work reports through its own answers; a fault ends only this task.
      }
      {
        const std::lock_guard done(state->mutex);
        --state->running;
      }
      state->finished.notify_all();
    });
  } catch (...) {
    --state_->running;
    return false;
  }
  return true;
}

bool TaskGroup::stop(std::chrono::milliseconds limit) {
  token_->stop();
  std::vector<std::thread> threads;
  bool allEnded = false;
  {
    std::unique_lock guard(state_->mutex);
    allEnded = state_->finished.wait_for(guard, limit, [this] { return state_->running == 0; });
    threads.swap(state_->threads);
  }
  for (std::thread& thread : threads) {
    if (allEnded) {
      thread.join();
    } else {
      thread.detach();  // the thread holds the shared state it still needs
    }
  }
  return allEnded;
}

}  // namespace kv
