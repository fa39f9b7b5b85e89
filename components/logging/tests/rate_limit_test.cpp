#include "logging/rate_limit.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace logging {
namespace {

using namespace std::chrono_literals;
using Clock = RateLimit::Clock;

// What a caller does at one instant: asks for the held-back count, then (at an event) whether
// the event itself is logged.
struct Step {
  Clock::duration at;
  bool event;
  std::optional<std::uint64_t> held_back;  // the count the caller logs now
  bool logged;                             // the event itself is logged
};

TEST(RateLimit, LogsTheFirstEventThenACountPerInterval) {
  const Clock::time_point start{1h};
  const std::vector<Step> steps = {
      {0ms, true, std::nullopt, true},       // the first event is seen at once
      {1ms, true, std::nullopt, false},      // a flood: counted
      {500ms, true, std::nullopt, false},    //
      {999ms, false, std::nullopt, false},   // idle wake-up inside the interval: nothing yet
      {1000ms, true, 2, false},              // an interval on: the count, and this one counted
      {1500ms, true, std::nullopt, false},   //
      {2000ms, false, 2, false},             // the flood stopped: its last count still comes
      {2100ms, false, std::nullopt, false},  // nothing owed
      {2500ms, true, std::nullopt, false},   // too soon after the last line: counted
      {3000ms, false, 1, false},             //
      {9000ms, true, std::nullopt, true},    // long after: a lone event is logged itself
  };
  RateLimit limit(1s);
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "at " << step.at.count() << " ns");
    EXPECT_EQ(limit.take_held_back(start + step.at), step.held_back);
    if (step.event) {
      EXPECT_EQ(limit.admit(start + step.at), step.logged);
    }
  }
}

TEST(RateLimit, AFloodGivesOneLinePerInterval) {
  RateLimit limit(1s);
  const Clock::time_point start{};
  int lines = 0;
  for (int i = 0; i < 10'000'000; ++i) {  // 10 million events in 10 s
    const auto now = start + std::chrono::microseconds(i);
    if (limit.take_held_back(now)) ++lines;
    if (limit.admit(now)) ++lines;
  }
  EXPECT_EQ(lines, 10);
}

}  // namespace
}  // namespace logging
