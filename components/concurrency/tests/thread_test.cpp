#include "concurrency/thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "logging/testing/log_capture.hpp"

namespace concurrency {
namespace {

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_panic_reporter([this](const Panic& panic) {
      std::lock_guard lock(mutex_);
      panics_.push_back(panic);
    });
  }
  void TearDown() override { set_panic_reporter({}); }

  std::vector<Panic> panics() {
    std::lock_guard lock(mutex_);
    return panics_;
  }

 private:
  std::mutex mutex_;
  std::vector<Panic> panics_;
};

TEST_F(ThreadTest, EscapingExceptionIsLoggedAndReportedWithTheThreadName) {
  logging::testing::LogCapture log("panic");
  start_thread("effects", [] { throw std::runtime_error("boom"); }).join();
  start_thread("odd", [] { throw 42; }).join();

  const auto seen = panics();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].thread, "effects");
  EXPECT_EQ(seen[0].message, "boom");
  EXPECT_TRUE(seen[0].file.empty());
  EXPECT_EQ(seen[1].message, "unknown exception");
  EXPECT_EQ(log.lines()[0].level, spdlog::level::critical);
  EXPECT_EQ(log.lines()[0].text, "thread 'effects' panicked: boom");
}

TEST_F(ThreadTest, BodyGetsTheThreadsStopToken) {
  std::atomic<bool> stopped{false};
  {
    auto thread = start_thread("loop", [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
  }
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(panics().empty());
}

TEST_F(ThreadTest, ThrowingReporterDoesNotEndTheProcess) {
  set_panic_reporter([](const Panic&) { throw std::runtime_error("reporter down"); });
  start_thread("t", [] { throw std::runtime_error("boom"); }).join();
  SUCCEED();
}

}  // namespace
}  // namespace concurrency
