/*
 * Tests the worker thread that runs posted jobs one at a time in posting order, each given a stop
 * token. A job that throws is reported through the panic reporter with the worker's name, and the
 * later jobs still run. Destroying the worker requests a stop of the running job and drops the
 * queued ones.
 */
#include "plugin_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "concurrency/thread.hpp"
#include "logging/testing/log_capture.hpp"

namespace shell_gtk {
namespace {

using namespace std::chrono_literals;

TEST(PluginWorker, RunsJobsInOrderOffTheCallingThreadAndSurvivesOneThatThrows) {
  logging::testing::LogCapture log("panic");
  std::vector<std::string> panics;
  // The reporter captures a local vector, so it is reset below once the worker is gone.
  concurrency::set_panic_reporter([&](const concurrency::Panic& panic) {
    panics.push_back(panic.thread + ": " + panic.message);
  });
  std::vector<int> order;
  std::promise<std::thread::id> last;
  {
    PluginWorker worker("worker");
    worker.post([&](std::stop_token) { order.push_back(1); });
    worker.post([](std::stop_token) { throw std::runtime_error("boom"); });
    worker.post([&](std::stop_token) { order.push_back(2); });
    worker.post([&](std::stop_token) { last.set_value(std::this_thread::get_id()); });
    auto ran_on = last.get_future();
    ASSERT_EQ(ran_on.wait_for(10s), std::future_status::ready);
    EXPECT_NE(ran_on.get(), std::this_thread::get_id());
  }
  concurrency::set_panic_reporter({});
  // The worker's destruction at the end of the block above has finished every job, so order and
  // panics are read here without locks.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(panics, (std::vector<std::string>{"worker: boom"}));
}

TEST(PluginWorker, DestroyingItStopsTheRunningJobAndDropsTheWaitingOnes) {
  std::promise<void> started;
  std::atomic<bool> saw_stop = false;
  std::atomic<bool> later_ran = false;
  {
    PluginWorker worker("worker");
    worker.post([&](std::stop_token stop) {
      started.set_value();
      std::mutex mutex;
      std::condition_variable_any never;
      std::unique_lock lock(mutex);
      // The predicate is never true, so only the stop request ends this wait.
      never.wait(lock, stop, [] { return false; });
      saw_stop = stop.stop_requested();
    });
    worker.post([&](std::stop_token) { later_ran = true; });
    // Waiting until the first job has started makes sure the second is still queued when the
    // worker is destroyed.
    started.get_future().wait();
  }
  EXPECT_TRUE(saw_stop);
  EXPECT_FALSE(later_ran);
}

}  // namespace
}  // namespace shell_gtk
