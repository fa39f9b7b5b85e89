/*
 * Tests TimerThread for three behaviours. Tasks given to run_after run on another thread in
 * deadline order, not in the order they were queued. Destroying the timer drops any task still
 * waiting, without blocking until its deadline. An exception thrown by a task is reported as a
 * panic of the thread named "gear shift", carrying the exception's message.
 */
#include "effects/scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "concurrency/testing/panic_recorder.hpp"
#include "logging/testing/log_capture.hpp"

namespace effects {
namespace {

using std::chrono::milliseconds;

TEST(TimerThread, RunsTasksInDeadlineOrderOffTheCallingThread) {
  TimerThread timer;
  std::mutex mutex;
  std::vector<int> order;
  std::promise<void> done;
  const auto caller = std::this_thread::get_id();
  // Queued first but with the latest deadline, and it fulfils the promise, so the test waits for
  // the last task instead of sleeping.
  timer.run_after(milliseconds(60), [&] {
    std::lock_guard lock(mutex);
    order.push_back(3);
    done.set_value();
  });
  timer.run_after(milliseconds(1), [&] {
    std::lock_guard lock(mutex);
    // Checked inside the task, because only there can it show that tasks run off the caller's
    // thread.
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
    // With an hour's deadline, the task could only run if destruction waited for it; the
    // ten-second bound below also fails a destructor that sleeps.
    timer.run_after(std::chrono::hours(1), [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(TimerThread, ATaskThatThrowsIsReportedAsAPanicOfTheTimerThread) {
  concurrency::testing::PanicRecorder recorder;
  logging::testing::LogCapture panic_log("panic");
  TimerThread timer;
  timer.run_after(milliseconds(1), [] { throw std::runtime_error("release failed"); });
  ASSERT_TRUE(concurrency::testing::eventually([&] { return !recorder.panics().empty(); }));
  EXPECT_EQ(recorder.panics()[0].thread, "gear shift");
  EXPECT_EQ(recorder.panics()[0].message, "release failed");
}

}  // namespace
}  // namespace effects
