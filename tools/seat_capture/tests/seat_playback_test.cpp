#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/seat_search.hpp"
#include "effects/abs_effect.hpp"
#include "effects/effect_manager.hpp"
#include "effects/engine_effect.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/tone.hpp"
#include "seat_capture/virtual_seat.hpp"

namespace {

using namespace std::chrono_literals;
using effects::SeatZone;
using seat_capture::VirtualSeat;

// One case: the device, the effect it plays, the car state that drives it, and the tone that
// must come back on one channel while every other channel stays silent.
struct PlaybackCase {
  std::string what;
  VirtualSeat::Kind device;
  effects::SeatKind seat;
  std::function<std::unique_ptr<effects::Effect>(std::uint32_t sample_rate)> effect;
  telemetry::CarState state;
  std::uint16_t channel;
  double frequency;
  double amplitude;
};

telemetry::CarState with_abs() {
  telemetry::CarState state;
  state.abs = true;
  return state;
}

telemetry::CarState at_rpm(std::int32_t rpm) {
  telemetry::CarState state;
  state.rpm = rpm;
  return state;
}

class SeatPlayback : public testing::TestWithParam<PlaybackCase> {};

TEST_P(SeatPlayback, TheDrivenChannelCarriesTheToneAndTheOthersStaySilent) {
  const PlaybackCase& c = GetParam();
  VirtualSeat device(c.device);
  seat_capture::MonitorCapture capture(device.sink(), device.channels(), device.channel_map());
  std::this_thread::sleep_for(2500ms);  // an idle null sink stalls its first client otherwise

  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  std::ostringstream printed;
  const auto found = app::find_seat(**host, printed);
  ASSERT_TRUE(found.has_value()) << app::display(found.error()) << "\n" << printed.str();
  ASSERT_EQ(found->seat.kind, c.seat);
  SCOPED_TRACE("device rate " + std::to_string(found->config.sample_rate));

  auto telemetry = concurrency::Broadcast<telemetry::TelemetryMessage>::create(1024);
  effects::AppHandle app{std::make_shared<concurrency::Slot<telemetry::Game>>(),
                         std::make_shared<analytics::LogAnalytics>(),
                         [] {
                           return std::expected<std::filesystem::path, std::string>(
                               std::unexpected(std::string("no settings in this test")));
                         },
                         [] { ADD_FAILURE() << "the stream asked for a restart"; }};
  effects::EffectManager manager(found->seat, *host, found->device, found->config, app,
                                 telemetry.subscribe(), 1024);
  effects::EffectList list;
  list.push_back(c.effect(found->config.sample_rate));
  manager.replace_effects(std::move(list), std::nullopt);

  ASSERT_TRUE(manager.start_playback(found->seat).has_value());
  telemetry.send(c.state);
  std::this_thread::sleep_for(2500ms);
  // Three windows of half a second, each a whole number of periods. A dropout on a loaded
  // machine can only lower a window's estimate, so the best window is judged.
  const std::size_t window = seat_capture::kCaptureRate / 2;
  const std::vector<float> frames = capture.last_frames(3 * window);
  manager.stop_playback();
  ASSERT_EQ(frames.size(), 3 * window * device.channels());

  const double rate = seat_capture::kCaptureRate;
  double best = 0.0;
  std::vector<double> loudest(device.channels(), 0.0);
  for (std::size_t part = 0; part < 3; ++part) {
    const std::span<const float> samples(frames.data() + part * window * device.channels(),
                                         window * device.channels());
    best = std::max(best, seat_capture::tone_amplitude(samples, device.channels(), c.channel,
                                                       c.frequency, rate));
    for (std::uint16_t channel = 0; channel < device.channels(); ++channel) {
      loudest[channel] = std::max(loudest[channel],
                                  seat_capture::channel_rms(samples, device.channels(), channel));
    }
  }
  EXPECT_NEAR(best, c.amplitude, 0.02);
  for (std::uint16_t channel = 0; channel < device.channels(); ++channel) {
    if (channel != c.channel) {
      EXPECT_LT(loudest[channel], 0.001) << "channel " << channel;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    RealAudio, SeatPlayback,
    testing::Values(PlaybackCase{"AbsOnTheFrontLeftSeatZone", VirtualSeat::Kind::Seat,
                                 effects::SeatKind::EightChannelSeat,
                                 [](std::uint32_t rate) {
                                   return std::make_unique<effects::Abs>(
                                       effects::ZoneList{{SeatZone::SeatFrontLeft, 0.5F}}, 1.0F,
                                       1.0F, 1.0F, rate);
                                 },
                                 with_abs(), 0, 44.0, 0.5},
                    PlaybackCase{"EngineOnTheMiddleLeftSeatZone", VirtualSeat::Kind::Seat,
                                 effects::SeatKind::EightChannelSeat,
                                 [](std::uint32_t rate) {
                                   return std::make_unique<effects::Engine>(
                                       effects::ZoneList{{SeatZone::SeatMiddleLeft, 1.0F}}, 1.0F,
                                       1.0F, 0.5F, rate, 1700.0F, 8000.0F);
                                 },
                                 at_rpm(3000), 4, 50.0, 0.5},
                    PlaybackCase{"AbsOnTheDebugDeviceTakesTheLaterZone",
                                 VirtualSeat::Kind::DebugDevice, effects::SeatKind::HeadPhones,
                                 [](std::uint32_t rate) {
                                   return std::make_unique<effects::Abs>(
                                       effects::ZoneList{{SeatZone::SeatFrontLeft, 0.4F},
                                                         {SeatZone::SeatFrontRight, 0.6F}},
                                       1.0F, 1.0F, 1.0F, rate);
                                 },
                                 with_abs(), 0, 44.0, 0.6}),
    [](const auto& info) { return info.param.what; });

}  // namespace
