#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace effects {

// Runs short tasks after a delay, off the calling thread. The gear-shift effect ends its pulses
// through the scheduler of the thread that updates it (see ScopedScheduler).
class Scheduler {
 public:
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;

  // Runs `task` once `delay` has passed. Returns at once; tasks are independent of each other.
  virtual void run_after(std::chrono::milliseconds delay, Task task) = 0;
};

// Makes `scheduler` the current thread's scheduler for the guard's lifetime; the effects thread
// installs its timer this way before it updates any effect. Guards nest.
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& scheduler);
  ~ScopedScheduler();
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* previous_;
};

// The current thread's scheduler, or nullptr when none is installed.
Scheduler* current_scheduler();

// A scheduler with one timer thread of its own. Tasks run on that thread in deadline order
// (equal deadlines in the order they were given). Tasks still pending when it is destroyed are
// dropped without running.
class TimerThread final : public Scheduler {
 public:
  TimerThread();
  ~TimerThread() override;
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  void run_after(std::chrono::milliseconds delay, Task task) override;

 private:
  void run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::multimap<std::chrono::steady_clock::time_point, Task> pending_;
  std::jthread thread_;
};

}  // namespace effects
