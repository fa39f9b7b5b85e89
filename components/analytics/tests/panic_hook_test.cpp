/*
 * Checks the panic text format, the reporter path for threads started by the helper, its weak hold
 * on the client, and the terminate path in a death test that reads standard error.
 */
#include "analytics/panic_hook.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "analytics/testing/recording_analytics.hpp"
#include "concurrency/thread.hpp"
#include "logging/testing/log_capture.hpp"

namespace analytics {
namespace {

using testing::RecordingAnalytics;
using testing::TrackedEvent;

TEST(PanicHookTest, TextNamesTheLocationWhenThereIsOne) {
  struct Case {
    concurrency::Panic panic;
    const char* text;
  };
  const Case cases[] = {
      {{.thread = "t", .message = "boom", .file = "src/x", .line = 12, .column = 5},
       "boom (src/x:12:5)"},
      {{.thread = "t", .message = "boom", .file = "", .line = 0, .column = 0}, "boom ()"},
      {{.thread = "", .message = "", .file = "a.cpp", .line = 1, .column = 0}, " (a.cpp:1:0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(panic_text(c.panic), c.text);
}

TEST(PanicHookTest, AnExceptionEscapingAStartedThreadIsRecordedAsPanic) {
  logging::testing::LogCapture quiet("panic");
  auto recording = std::make_shared<RecordingAnalytics>();
  install_panic_hook(recording);
  concurrency::start_thread("worker", [] { throw std::runtime_error("boom"); }).join();
  // The thrown exception has no location, so its info is "boom ()".
  EXPECT_EQ(recording->events(), (std::vector<TrackedEvent>{{"panic", {{"info", "boom ()"}}}}));

  // Held weakly: a panic after the client is gone is only logged.
  recording.reset();
  // With the last owner gone, the weak reference fails and the panic only reaches the log captured
  // under "panic".
  concurrency::start_thread("worker", [] { throw std::runtime_error("late"); }).join();
  EXPECT_EQ(quiet.count("thread 'worker' panicked: late"), 1u);
  // An empty reporter is installed so the hook does not outlive this test.
  concurrency::set_panic_reporter({});
}

// Writes what it records to standard error, where the death test can see it.
class StderrAnalytics final : public Analytics {
 public:
  void track(std::string_view event, const Properties& properties) override {
    // Prints the first property's value only; for a panic that is the "info" text.
    std::fprintf(stderr, "recorded %.*s %s\n", static_cast<int>(event.size()), event.data(),
                 properties.empty() ? "" : properties[0].second.c_str());
  }
  bool flush(std::chrono::milliseconds) override {
    std::fprintf(stderr, "flushed\n");
    return true;
  }
};

TEST(PanicHookDeathTest, TerminateRecordsThePanicAndFlushesBeforeAborting) {
  // The expected output shows the event recorded before the flush; the parentheses are escaped
  // because the pattern is a regular expression.
  EXPECT_DEATH(
      {
        auto analytics = std::make_shared<StderrAnalytics>();
        install_panic_hook(analytics);
        try {
          throw std::runtime_error("boom");
        } catch (...) {
          // Calling terminate inside the handler leaves the runtime_error current, so its message
          // "boom" reaches the hook.
          std::terminate();
        }
      },
      "recorded panic boom \\(\\)\nflushed");
}

}  // namespace
}  // namespace analytics
