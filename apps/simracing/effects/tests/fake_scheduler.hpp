#pragma once

#include <chrono>
#include <map>

#include "effects/scheduler.hpp"

namespace effects::test_support {

// A scheduler on a clock that moves only when the test advances it.
class FakeScheduler final : public Scheduler {
 public:
  void run_after(std::chrono::milliseconds delay, Task task) override {
    pending_.emplace(now_ + delay, std::move(task));
  }

  // Moves the clock forward, running every task that falls due on the way, in deadline order.
  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    while (!pending_.empty() && pending_.begin()->first <= until) {
      auto node = pending_.extract(pending_.begin());
      now_ = node.key();
      node.mapped()();
    }
    now_ = until;
  }

  std::size_t pending() const { return pending_.size(); }

 private:
  std::chrono::milliseconds now_{0};
  std::multimap<std::chrono::milliseconds, Task> pending_;
};

}  // namespace effects::test_support
