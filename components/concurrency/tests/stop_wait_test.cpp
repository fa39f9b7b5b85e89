#include "concurrency/stop_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace concurrency {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Both forms of the wait, each given how long to wait from now.
struct Form {
  std::string name;
  std::function<bool(std::stop_token, Clock::duration)> wait;
};

const std::vector<Form> kForms{
    {"for a duration",
     [](std::stop_token stop, Clock::duration wait) { return wait_unless_stopped(stop, wait); }},
    {"until a time point",
     [](std::stop_token stop, Clock::duration wait) {
       return wait_unless_stopped(stop, Clock::now() + wait);
     }},
};

TEST(StopWait, WaitsTheWholeTimeWhenNothingStopsIt) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source source;
    const auto started = Clock::now();
    EXPECT_TRUE(form.wait(source.get_token(), 30ms));
    EXPECT_GE(Clock::now() - started, 30ms);
  }
}

TEST(StopWait, AStopRequestEndsALongWaitAtOnce) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source source;
    const auto started = Clock::now();
    auto waited = std::async(std::launch::async, form.wait, source.get_token(), 1h);
    std::this_thread::sleep_for(20ms);
    source.request_stop();
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready) << "the stop request woke nothing";
    EXPECT_FALSE(waited.get());
    EXPECT_LT(Clock::now() - started, 10s);
  }
}

TEST(StopWait, AnEarlierStopRequestOrAPastTimeDoesNotWait) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(form.wait(stopped.get_token(), 1h));
    std::stop_source running;
    EXPECT_TRUE(form.wait(running.get_token(), -1s));
  }
  EXPECT_TRUE(wait_unless_stopped(std::stop_token{}, 1ms)) << "a token with no source never stops";
}

}  // namespace
}  // namespace concurrency
