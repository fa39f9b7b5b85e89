/*
 * Plays one effect end to end through a private sound server and checks what the server's monitor
 * captured. Each case starts a VirtualSeat, searches for the seat, builds an EffectManager with
 * the found seat, device and configuration, loads the case's single effect and sends one car
 * state. From the capture it takes the latest half second clean of dropouts, measures the case's
 * frequency there on the driven channel, and requires every other channel to stay near silent
 * across the last second and a half.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/seat_search.hpp"
#include "concurrency/testing/eventually.hpp"
#include "effects/abs_effect.hpp"
#include "effects/effect_manager.hpp"
#include "effects/engine_effect.hpp"
#include "seat_capture/dropouts.hpp"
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
  // Built with the sample rate the search found, since the effect is made after the device is
  // known.
  std::function<std::unique_ptr<effects::Effect>(std::uint32_t sample_rate)> effect;
  telemetry::CarState state;
  std::uint16_t channel;
  double frequency;
  // Expected tone amplitude on that channel, checked to within 0.02.
  double amplitude;
};

// A default car state with only the ABS flag raised.
telemetry::CarState with_abs() {
  telemetry::CarState state;
  state.abs = true;
  return state;
}

// Likewise, a default state with only rpm set.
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
  // On failure prints both the search error and everything the search printed.
  ASSERT_TRUE(found.has_value()) << app::display(found.error()) << "\n" << printed.str();
  ASSERT_EQ(found->seat.kind, c.seat);
  // Every failure below carries the device's sample rate, which the effect was built with.
  SCOPED_TRACE("device rate " + std::to_string(found->config.sample_rate));

  auto telemetry = concurrency::Broadcast<telemetry::TelemetryMessage>::create(1024);
  // The settings-path callback always fails, and a restart request from the stream fails the test.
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

  // Playback starts before the state is sent, and the 2.5 s wait then leaves the capture well over
  // the 1.5 s span examined.
  ASSERT_TRUE(manager.start_playback(found->seat).has_value());
  telemetry.send(c.state);
  std::this_thread::sleep_for(2500ms);
  // The latest half second (a whole number of periods) of the last second and a half that no
  // dropout crosses: on a loaded machine the stream can starve now and then, and the silence the
  // sound server plays meanwhile says nothing of the tone. When every half second of it has a
  // dropout, the seat plays on and the capture is looked at again, for a bounded time.
  const std::size_t window = seat_capture::kCaptureRate / 2;
  // Three half-second windows: the span examined for dropouts and for silence.
  const std::size_t span = 3 * window;
  std::vector<float> frames;
  std::optional<std::size_t> start;
  const auto judged = concurrency::testing::eventually(
      [&] {
        frames = capture.last_frames(span);
        start = seat_capture::latest_unbroken_window(frames, device.channels(), c.channel, window);
        // A full span is needed too, so a capture still shorter than 1.5 s keeps the wait going.
        return frames.size() == span * device.channels() && start.has_value();
      },
      15s);
  // Stopped before the assertion, so playback ends even when the assertion returns early.
  manager.stop_playback();
  ASSERT_TRUE(judged) << "no half second without a dropout in the last "
                      << frames.size() / device.channels() << " frames captured";

  // The window starts at frame *start of the span; offsets are in frames, hence the multiply by
  // the channel count.
  const std::span<const float> samples(frames.data() + *start * device.channels(),
                                       window * device.channels());
  // Half a second holds a whole number of periods at each case's frequency, 22 at 44 Hz and 25 at
  // 50 Hz, so tone_amplitude's measure equals the sine's amplitude.
  EXPECT_NEAR(seat_capture::tone_amplitude(samples, device.channels(), c.channel, c.frequency,
                                           seat_capture::kCaptureRate),
              c.amplitude, 0.02);
  // Every other channel silent in each half second of the span.
  for (std::size_t part = 0; part < span / window; ++part) {
    const std::span<const float> part_samples(frames.data() + part * window * device.channels(),
                                              window * device.channels());
    for (std::uint16_t channel = 0; channel < device.channels(); ++channel) {
      if (channel != c.channel) {
        EXPECT_LT(seat_capture::channel_rms(part_samples, device.channels(), channel), 0.001)
            << "channel " << channel << ", half second " << part;
      }
    }
  }
}

// The debug case gives two zones and expects channel 0 at the later zone's 0.6 rather than the
// earlier 0.4; the engine case expects the middle-left zone on channel 4.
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
