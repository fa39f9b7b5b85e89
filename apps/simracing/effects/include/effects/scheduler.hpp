#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace effects {

// Runs short tasks after a delay, off the calling thread. The effects thread hands the gear
// shifts' pulse releases to one (see DeferredWork).
class Scheduler {
 public:
  using Task = std::function<void()>;

  virtual ~Scheduler() = default;

  // Runs `task` once `delay` has passed. Returns at once; tasks are independent of each other.
  virtual void run_after(std::chrono::milliseconds delay, Task task) = 0;
};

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
