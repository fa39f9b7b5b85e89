/*
 * Checks the ACC and AC EVO sources when no game has published its pages: each reports its own
 * kind and log target, announces no session, and a session opened anyway answers "No client". The
 * polling loop must also end within 100 ms of a stop request, whichever point of its
 * open-and-retry cycle it has reached, and leave the session slot empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "telemetry/sources/acc.hpp"

namespace telemetry {
namespace {

using namespace std::chrono_literals;

// Page names that no game publishes.
gaugelet::acc::PageNames absent_pages() {
  // The process id keeps these names apart from those of another test process running at the same
  // time.
  const std::string prefix = "Local\\drevane_absent_" + std::to_string(::getpid()) + "_";
  return {prefix + "physics", prefix + "graphics", prefix + "static"};
}

TEST(AccSourceWithoutGame, NamesAndEmptyReader) {
  auto acc = make_acc_source(absent_pages());
  auto evo = make_ac_evo_source(absent_pages());
  EXPECT_EQ(acc->kind_text(), "ACC");
  EXPECT_EQ(evo->kind_text(), "ACEVO");
  EXPECT_EQ(acc->log_target().name(), "telemetry::source::acc");
  EXPECT_EQ(evo->log_target().name(), "telemetry::source::ac_evo");
  for (auto* source : {acc.get(), evo.get()}) {
    EXPECT_FALSE(source->session_slot().has_value());
    // The reader is opened with no client in the source, so the one-second deadline is never
    // waited out.
    auto fetched = source->open_session()->get_telemetry(Clock::now() + 1s);
    ASSERT_TRUE(std::holds_alternative<TelemetryError>(fetched));
    EXPECT_EQ(std::get<TelemetryError>(fetched),
              (TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway}));
  }
}

TEST(AccSourceWithoutGame, PollingStopsWithin100MillisecondsWhateverItIsDoing) {
  auto source = make_acc_source(absent_pages());
  // Early: retrying the open; later: sleeping between attempts.
  for (auto settle : {5ms, 400ms, 1100ms}) {
    SCOPED_TRACE(settle.count());
    std::jthread loop([&](std::stop_token stop) { source->poll(stop); });
    std::this_thread::sleep_for(settle);
    const auto asked = Clock::now();
    loop.request_stop();
    loop.join();
    // Measured from just before the request, so the 100 ms bound covers both the stop and the
    // join.
    EXPECT_LT(Clock::now() - asked, 100ms);
    EXPECT_FALSE(source->session_slot().has_value());
  }
}

}  // namespace
}  // namespace telemetry
