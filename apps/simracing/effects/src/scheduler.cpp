/*
 * Runs delayed tasks on one worker thread. run_after files a task under its due time and wakes the
 * worker. The worker sleeps until the earliest due time and runs each due task with the lock
 * released.
 */
#include "effects/scheduler.hpp"

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"

namespace effects {

TimerThread::TimerThread()
    : thread_(concurrency::start_thread("gear shift",
                                        [this](std::stop_token stop) { run(std::move(stop)); })) {}

TimerThread::~TimerThread() {
  // Tasks still pending when the timer is destroyed are dropped without running.
  thread_.request_stop();
  thread_.join();
}

void TimerThread::run_after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  }
  wake_.notify_one();
}

void TimerThread::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (pending_.empty()) {
      concurrency::wait(wake_, lock, stop, [this] { return !pending_.empty(); });
      continue;
    }
    const auto first = pending_.begin();
    if (first->first > std::chrono::steady_clock::now()) {
      const auto deadline = first->first;
      concurrency::wait_until(wake_, lock, stop, deadline, [this, deadline] {
        // Wakes early only when a task due sooner than the current deadline has been filed.
        return !pending_.empty() && pending_.begin()->first < deadline;
      });
      continue;
    }
    Task task = std::move(first->second);
    pending_.erase(first);
    lock.unlock();
    // The task runs unlocked, so it may itself call run_after without blocking.
    task();
    lock.lock();
  }
}

}  // namespace effects
