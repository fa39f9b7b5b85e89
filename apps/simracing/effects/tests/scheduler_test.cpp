#include "effects/scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace effects {
namespace {

using std::chrono::milliseconds;

TEST(ScopedScheduler, InstallsForItsThreadAndNests) {
  TimerThread outer;
  TimerThread inner;
  EXPECT_EQ(current_scheduler(), nullptr);
  {
    const ScopedScheduler a(outer);
    EXPECT_EQ(current_scheduler(), &outer);
    {
      const ScopedScheduler b(inner);
      EXPECT_EQ(current_scheduler(), &inner);
    }
    EXPECT_EQ(current_scheduler(), &outer);
    std::async(std::launch::async, [] { EXPECT_EQ(current_scheduler(), nullptr); }).get();
  }
  EXPECT_EQ(current_scheduler(), nullptr);
}

TEST(TimerThread, RunsTasksInDeadlineOrderOffTheCallingThread) {
  TimerThread timer;
  std::mutex mutex;
  std::vector<int> order;
  std::promise<void> done;
  const auto caller = std::this_thread::get_id();
  timer.run_after(milliseconds(60), [&] {
    std::lock_guard lock(mutex);
    order.push_back(3);
    done.set_value();
  });
  timer.run_after(milliseconds(1), [&] {
    std::lock_guard lock(mutex);
    EXPECT_NE(std::this_thread::get_id(), caller);
    order.push_back(1);
  });
  timer.run_after(milliseconds(30), [&] {
    std::lock_guard lock(mutex);
    order.push_back(2);
  });
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TimerThread, DestructionDropsPendingTasksPromptly) {
  std::atomic<bool> ran = false;
  const auto start = std::chrono::steady_clock::now();
  {
    TimerThread timer;
    timer.run_after(std::chrono::hours(1), [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace effects
