#include "drevane/run_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drevane {
namespace {

// Keeps what the run records and flushes, in order.
struct RecordingUsage final : analytics::Analytics {
  void track(std::string_view event, const Properties& properties) override {
    steps.push_back(std::string(event) + (properties.empty() ? "" : " with properties"));
  }
  std::vector<std::string> steps;
};

TEST(RunEvents, ARunRecordsStartThenExitThenFlushesWithinTheLimit) {
  RecordingUsage usage;
  std::vector<std::chrono::milliseconds> limits;
  const Flush flush = [&](std::chrono::milliseconds limit) {
    usage.steps.push_back("flush");
    limits.push_back(limit);
  };
  on_run_event(shell_gtk::RunEvent::Ready, usage, flush);
  EXPECT_EQ(usage.steps, (std::vector<std::string>{"app_started"}));
  on_run_event(shell_gtk::RunEvent::Exit, usage, flush);
  EXPECT_EQ(usage.steps, (std::vector<std::string>{"app_started", "app_exited", "flush"}));
  EXPECT_EQ(limits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)}));
}

}  // namespace
}  // namespace drevane
