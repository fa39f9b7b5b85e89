#include "setup/car_state_emitter.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

#include "concurrency/broadcast.hpp"
#include "logging/testing/log_capture.hpp"
#include "shell/testing/recording_event_sink.hpp"
#include "telemetry/car_state_json.hpp"

namespace setup {
namespace {

using namespace std::chrono_literals;
using telemetry::TelemetryMessage;

telemetry::CarState car_state(std::uint32_t lap) {
  telemetry::CarState state{};
  state.lap = lap;
  return state;
}

// A broadcast as the provider's, a ticker on it and a clock that moves only when told.
class Ticker : public ::testing::Test {
 protected:
  void send(TelemetryMessage message) { telemetry_.send(std::move(message)); }
  void send_lap(std::uint32_t lap) { send(car_state(lap)); }

  // One tick at `at`; an emission takes `emission_takes` of the clock.
  void tick_at(std::chrono::milliseconds at, std::chrono::milliseconds emission_takes = 0ms) {
    now_ = start_ + at;
    bool emitted = false;
    ticker_.tick(events_, [&] {
      if (emitted) return now_;
      emitted = true;
      const auto begin = now_;
      now_ += emission_takes;
      return begin;
    });
  }

  // The laps of the car states emitted so far, in order.
  std::vector<std::uint32_t> emitted_laps() const {
    std::vector<std::uint32_t> laps;
    for (const auto& payload : events_.payloads_of("car_state")) {
      laps.push_back(payload.at("lap").get<std::uint32_t>());
    }
    return laps;
  }

  concurrency::Broadcast<TelemetryMessage>::Sender telemetry_ =
      concurrency::Broadcast<TelemetryMessage>::create(1024);
  const EmitterClock::time_point start_ = EmitterClock::time_point(1h);
  EmitterClock::time_point now_ = start_;
  CarStateTicker ticker_{telemetry_.subscribe(), start_, 16ms};
  shell::testing::RecordingEventSink events_;
};

TEST_F(Ticker, NothingIsSentBeforeTheFirstCarState) {
  tick_at(0ms);
  send(telemetry::StartSession{{telemetry::Game::AssettoCorsa, 0}});
  tick_at(16ms);
  EXPECT_TRUE(events_.events().empty());
}

TEST_F(Ticker, TheWaitForAFirstStateEndsWithAStateAStopOrTheTelemetrysEnd) {
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_FALSE(ticker_.wait_for_a_state(stop.get_token()));
  stopper.join();

  send(telemetry::StartSession{{telemetry::Game::AssettoCorsa, 0}});
  std::thread game([&] {
    std::this_thread::sleep_for(20ms);
    send_lap(3);
  });
  EXPECT_TRUE(ticker_.wait_for_a_state({}));
  game.join();
  ASSERT_TRUE(ticker_.held());
  EXPECT_EQ(ticker_.held()->lap, 3u);

  CarStateTicker without_a_game(telemetry_.subscribe(), start_, 16ms);
  telemetry_ = concurrency::Broadcast<TelemetryMessage>::create(1);  // the old channel closes
  EXPECT_TRUE(without_a_game.wait_for_a_state({}));
  EXPECT_FALSE(without_a_game.held());
}

TEST_F(Ticker, ArrivalsEvery5msSendOnlyTheNewestPerEmission) {
  std::uint32_t lap = 0;
  for (auto at = 0ms; at <= 96ms; at += 16ms) {
    // Every car state that arrived up to this tick, one per 5 ms.
    while (std::chrono::milliseconds(lap * 5) <= at) send_lap(lap++);
    tick_at(at);
  }
  // Ticks at 0, 16, ..., 96 ms: the newest state at each is the one of floor(t / 5).
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{0, 3, 6, 9, 12, 16, 19}));
  const auto payloads = events_.payloads_of("car_state");
  EXPECT_EQ(payloads.front().dump(), nlohmann::json::parse(telemetry::to_json(car_state(0))).dump())
      << "the payload is the car state's JSON form";
}

TEST_F(Ticker, ASessionEventEndsTheTakingAndTheRestComesNextTick) {
  send_lap(1);
  send(telemetry::StopSession{});
  send_lap(2);
  tick_at(0ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{1}));
  tick_at(16ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(Ticker, ATickLessThan16msAfterTheEndOfTheLastEmissionSendsNothing) {
  send_lap(7);
  tick_at(0ms, 1ms);  // the emission ends at 1 ms: the next may start at 17 ms
  tick_at(16ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{7}));
  tick_at(32ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{7, 7}));
}

TEST_F(Ticker, TheLastStateIsSentAgainAfterTheSessionEnds) {
  send(telemetry::StartSession{{telemetry::Game::AssettoCorsaCompetizione, 0}});
  send_lap(4);
  tick_at(0ms);  // the start ends this tick's taking
  tick_at(16ms);
  send(telemetry::StopSession{});
  tick_at(32ms);
  tick_at(48ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{4, 4, 4}));
  ASSERT_TRUE(ticker_.held());
  EXPECT_EQ(ticker_.held()->lap, 4u);
}

TEST_F(Ticker, AClosedOrOverrunBroadcastKeepsSendingTheHeldState) {
  send_lap(1);
  tick_at(0ms);
  for (std::uint32_t lap = 100; lap < 100 + 2000; ++lap) send_lap(lap);  // beyond the capacity
  tick_at(16ms);  // told it fell behind: nothing taken this tick
  tick_at(32ms);  // goes on from the oldest message still held
  telemetry_ = concurrency::Broadcast<TelemetryMessage>::create(1);  // the old channel closes
  tick_at(48ms);
  EXPECT_EQ(emitted_laps(), (std::vector<std::uint32_t>{1, 1, 2099, 2099}));
}

// Keeps the texts sent as they are.
class TextSink final : public shell::EventSink {
 public:
  void emit(std::string_view, const nlohmann::json&) override { ADD_FAILURE() << "not as text"; }
  void emit_text(std::string_view event, std::string json_text) override {
    texts.push_back(std::string(event) + " " + json_text);
  }
  std::vector<std::string> texts;
};

TEST_F(Ticker, ThePayloadIsTheCarStatesJsonTextUnchanged) {
  TextSink sink;
  auto state = car_state(3);
  state.speed_kph = 0.1f;
  state.gear = 2;
  send(state);
  now_ = start_;
  ticker_.tick(sink, [&] { return now_; });
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"car_state " + telemetry::to_json(state)}));
}

class FailingSink final : public shell::EventSink {
 public:
  void emit(std::string_view, const nlohmann::json&) override {
    ++calls;
    throw std::runtime_error("the page is gone");
  }
  int calls = 0;
};

TEST_F(Ticker, AFailedEmissionIsLoggedAndTheNextOneFollowsTheSameRule) {
  logging::testing::LogCapture log("app_lib");
  FailingSink failing;
  send_lap(1);
  now_ = start_;
  ticker_.tick(failing, [&] { return now_; });
  now_ = start_ + 10ms;
  ticker_.tick(failing, [&] { return now_; });
  now_ = start_ + 16ms;
  ticker_.tick(failing, [&] { return now_; });
  EXPECT_EQ(failing.calls, 2);
  EXPECT_EQ(log.count("Failed to send car state to JS: the page is gone"), 2u);
  EXPECT_EQ(log.lines().front().level, spdlog::level::err);
}

}  // namespace
}  // namespace setup
