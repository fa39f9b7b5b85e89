#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "concurrency/stop_wait.hpp"
#include "gaugelet/testing/memory_page_access.hpp"
#include "telemetry/sources/iracing_source.hpp"

namespace telemetry {
namespace {

using namespace std::chrono_literals;
using gaugelet::IRacingClient;

// A page with one Float variable, "Speed", in a single data buffer.
class MiniPage {
 public:
  MiniPage() {
    put(0, 2);     // version
    put(4, 1);     // connected
    put(12, 1);    // session-info update
    put(16, 4);    // session-info length
    put(20, 256);  // session-info offset
    put(24, 1);    // one variable
    put(28, 112);  // its header follows the page header
    put(32, 1);    // one buffer
    put(36, 16);   // of 16 bytes
    put(52, 272);  // at offset 272
    put(112, 4);   // Float
    put(120, 1);   // one element
    std::memcpy(bytes.data() + 128, "Speed", 5);
    std::memcpy(bytes.data() + 256, "a: 1", 4);
  }

  template <typename T>
  void put(std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }

  void publish(float speed) {
    put(272, speed);
    put(48, ++tick);
  }

  std::vector<std::byte> bytes = std::vector<std::byte>(288);
  std::int32_t tick = 0;
};

// The game publishes one sample per wait while `live`; otherwise the waits pass idle.
class FakeGame final : public gaugelet::testing::MemoryPageAccess {
 public:
  explicit FakeGame(std::shared_ptr<MiniPage> page, std::shared_ptr<std::atomic<bool>> live)
      : MemoryPageAccess(page->bytes), page_(std::move(page)), live_(std::move(live)) {}

  void wait_for_data(std::chrono::milliseconds timeout) override {
    if (*live_) {
      page_->publish(25.0f);
    } else {
      std::this_thread::sleep_for(timeout);
    }
  }

 private:
  std::shared_ptr<MiniPage> page_;
  std::shared_ptr<std::atomic<bool>> live_;
};

class IRacingSourceTest : public ::testing::Test {
 protected:
  IRacingConnector connector() {
    return [this](Clock::time_point, std::stop_token) -> std::optional<IRacingClient> {
      ++connects;
      return IRacingClient::attach(std::make_unique<FakeGame>(page, live)).value();
    };
  }

  // Runs the polling loop until `done` holds or 3 s pass, then stops it; answers how long the
  // loop took to end after the stop request.
  Clock::duration poll_until(TelemetrySource& source, const std::function<bool()>& done) {
    std::jthread loop([&](std::stop_token stop) { source.poll(stop); });
    const auto give_up = Clock::now() + 3s;
    while (!done() && Clock::now() < give_up) std::this_thread::sleep_for(5ms);
    const auto requested = Clock::now();
    loop.request_stop();
    loop.join();
    return Clock::now() - requested;
  }

  // Leaves a connected client in the source through its polling loop.
  std::unique_ptr<TelemetrySource> connected_source() {
    auto source = make_iracing_source(connector());
    poll_until(*source, [&] { return source->session_slot().has_value(); });
    EXPECT_TRUE(source->session_slot().has_value());
    return source;
  }

  std::shared_ptr<MiniPage> page = std::make_shared<MiniPage>();
  std::shared_ptr<std::atomic<bool>> live = std::make_shared<std::atomic<bool>>(true);
  std::atomic<int> connects = 0;
};

TEST_F(IRacingSourceTest, PollingAnnouncesTheSessionOnceASampleCameAndStopsPromptly) {
  auto source = make_iracing_source(connector());
  const auto stop_latency = poll_until(*source, [&] { return source->session_slot().has_value(); });
  EXPECT_EQ(source->session_slot().get(), (SessionInfo{Game::IRacing, 0}));
  EXPECT_EQ(connects, 1);  // a connected client is kept, not replaced
  EXPECT_LT(stop_latency, 100ms);
}

TEST_F(IRacingSourceTest, PageWithoutSamplesAnnouncesNothing) {
  page->put(4, 0);  // not connected
  auto source = make_iracing_source(connector());
  const auto stop_latency = poll_until(*source, [&] { return connects >= 2; });
  EXPECT_FALSE(source->session_slot().has_value());
  EXPECT_LT(stop_latency, 100ms);

  page->put(4, 1);
  *live = false;  // connected, but no new sample within the connect time-out
  auto quiet = make_iracing_source(connector());
  poll_until(*quiet, [&] { return connects >= 3; });
  EXPECT_FALSE(quiet->session_slot().has_value());
}

TEST_F(IRacingSourceTest, MissingGameIsRetriedAndStopIsNoticedWhileConnecting) {
  std::atomic<int> attempts = 0;
  // Like a connect to a game that is not running: waits for the deadline or the stop.
  auto source = make_iracing_source(
      [&](Clock::time_point deadline, std::stop_token stop) -> std::optional<IRacingClient> {
        ++attempts;
        concurrency::wait_unless_stopped(stop, deadline);
        return std::nullopt;
      });
  const auto stop_latency = poll_until(*source, [&] { return attempts >= 2; });
  EXPECT_GE(attempts, 2);
  EXPECT_FALSE(source->session_slot().has_value());
  EXPECT_LT(stop_latency, 100ms);
}

TEST_F(IRacingSourceTest, SessionReadsConvertFramesAndMeasureTheGap) {
  auto source = connected_source();
  auto reader = source->open_session();
  const auto made = Clock::now();
  const FetchResult first = reader->get_telemetry(Clock::now() + 1s);
  ASSERT_TRUE(std::holds_alternative<Fetched>(first));
  const CarState& state = std::get<Fetched>(first).state;
  EXPECT_FLOAT_EQ(state.speed_kph, 90.0f);
  EXPECT_GT(state.ms_since_epoch, 1'600'000'000'000u);
  // The first sample of a session counts from when the source was made.
  EXPECT_GE(state.ms_since_last_update, 0.0);

  std::this_thread::sleep_for(20ms);
  const FetchResult second = reader->get_telemetry(Clock::now() + 1s);
  ASSERT_TRUE(std::holds_alternative<Fetched>(second));
  const double gap = std::get<Fetched>(second).state.ms_since_last_update;
  EXPECT_GE(gap, 20.0);
  const double since_made = std::chrono::duration<double, std::milli>(Clock::now() - made).count();
  EXPECT_LE(gap, since_made);
}

TEST_F(IRacingSourceTest, FailedReadsKeepTheClientAndTimeOutsDropIt) {
  auto source = connected_source();
  auto reader = source->open_session();

  page->put(4, 0);
  const auto not_connected = reader->get_telemetry(Clock::now() + 1s);
  EXPECT_EQ(std::get<TelemetryError>(not_connected),
            (TelemetryError{"could not get sim state", TelemetryErrorKind::TelemetryReadError}));
  page->put(4, 1);

  page->put(32, 5);  // a buffer count the header cannot hold
  const auto refused = reader->get_telemetry(Clock::now() + 1s);
  ASSERT_TRUE(std::holds_alternative<TelemetryError>(refused));
  EXPECT_EQ(std::get<TelemetryError>(refused).message,
            "could not get sim state: iRacing buffer count 5 is above 4");
  page->put(32, 1);

  *live = false;
  EXPECT_TRUE(std::holds_alternative<FetchTimedOut>(reader->get_telemetry(Clock::now() + 50ms)));
  EXPECT_EQ(std::get<TelemetryError>(reader->get_telemetry(Clock::now() + 1s)),
            (TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway}));
}

TEST_F(IRacingSourceTest, ResetForSearchEmptiesBothSlots) {
  auto source = connected_source();
  source->reset_for_search();
  EXPECT_FALSE(source->session_slot().has_value());
  EXPECT_EQ(std::get<TelemetryError>(source->open_session()->get_telemetry(Clock::now() + 1s)),
            (TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway}));
}

TEST(IRacingSourceText, KindAndLogTarget) {
  const auto source = make_iracing_source();
  EXPECT_EQ(source->kind_text(), "iRacing");
  EXPECT_EQ(source->log_target().name(), "telemetry::source::iracing");
}

}  // namespace
}  // namespace telemetry
