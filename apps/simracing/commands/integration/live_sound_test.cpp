// The effect commands with live sound: the real dispatcher, effect manager and output stream on the
// virtual seat (a private PulseAudio null sink named like the seat), driven by a replayed steady
// car state; the seat's monitor is captured and every channel's level measured after each command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "concurrency/testing/eventually.hpp"
#include "live_program.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/tone.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_writer.hpp"

namespace commands::testing {
namespace {

using namespace std::chrono_literals;
using seat_capture::VirtualSeat;

constexpr std::size_t kChannels = 8;
// Levels above this are sound, below kSilence silence (the effects play at 0.1 and more).
constexpr double kSound = 0.01;
constexpr double kSilence = 0.001;
// The window measured: a quarter of a second, many periods of every effect's tone.
constexpr std::size_t kWindow = seat_capture::kCaptureRate / 4;

// A recording of one steady car state for a minute: the engine at 5000 rpm with ABS working, the
// car otherwise at rest (no road feel, no wheel slip, no gear change).
std::filesystem::path write_steady_recording(const std::filesystem::path& folder) {
  const auto path = folder / "steady.jsonl.gz";
  telemetry::CarState state;
  state.ms_since_last_update = 50;
  state.rpm = 5000;
  state.gear = 3;
  state.abs = true;
  std::string text = "{\"game\":\"ACC\",\"telemetry_version\":0}\n";
  for (int line = 0; line < 1200; ++line) text += telemetry::to_json(state) + "\n";
  telemetry::GzipWriter writer(telemetry::UniqueFile(std::fopen(path.c_str(), "wb")), {});
  EXPECT_TRUE(writer.write(text).has_value());
  EXPECT_TRUE(writer.finish().has_value());
  return path;
}

std::array<double, kChannels> levels(const seat_capture::MonitorCapture& capture) {
  const auto frames = capture.last_frames(kWindow);
  std::array<double, kChannels> rms{};
  if (frames.size() < kWindow * kChannels) return rms;
  for (std::uint16_t channel = 0; channel < kChannels; ++channel) {
    rms[channel] = seat_capture::channel_rms(frames, kChannels, channel);
  }
  return rms;
}

std::string describe(const std::array<double, kChannels>& rms) {
  std::string text;
  for (double level : rms) text += std::to_string(level) + " ";
  return text;
}

// Waits until exactly the channels marked 1 in `sounding` carry sound and the others are silent.
// The channels are the 8-channel seat's: 0 and 1 the front seat zones, 2 and 3 the bottom backrest
// zones, 4 and 5 the middle seat zones, 6 and 7 the middle backrest zones.
::testing::AssertionResult sounds_on(const seat_capture::MonitorCapture& capture,
                                     std::array<int, kChannels> sounding) {
  std::array<double, kChannels> last{};
  const bool matched = concurrency::testing::eventually([&] {
    last = levels(capture);
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
      if (sounding[channel] != 0 ? last[channel] <= kSound : last[channel] >= kSilence) {
        return false;
      }
    }
    return true;
  });
  if (matched) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "channel levels " << describe(last);
}

TEST(LiveSound, TheEffectCommandsChangeWhatTheSeatCarriesZoneByZone) {
  VirtualSeat device(VirtualSeat::Kind::Seat);
  seat_capture::MonitorCapture capture(device.sink(), device.channels(), device.channel_map());
  std::this_thread::sleep_for(2500ms);  // an idle null sink stalls its first client otherwise

  Harness harness;
  LiveProgram program(harness, {});
  ASSERT_NO_FATAL_FAILURE(program.find_seat());
  harness.dialogs().answer_next(write_steady_recording(harness.documents()));
  ASSERT_TRUE(harness.table.call("start_telemetry_replay").has_value());
  ASSERT_TRUE(concurrency::testing::eventually([&] { return program.session().has_value(); }));
  EXPECT_TRUE(sounds_on(capture, {0, 0, 0, 0, 0, 0, 0, 0}));

  // Set-up's set: the immersive engine and ABS on the front seat and bottom backrest zones.
  EXPECT_EQ(harness.table.call("play_effects"), Json(nullptr));
  EXPECT_TRUE(sounds_on(capture, {1, 1, 1, 1, 0, 0, 0, 0}));

  // The competitive set has no engine; its ABS drives the four seat zones.
  const Json full = {{"seat", 100}, {"backrest", 100}};
  EXPECT_EQ(harness.table.call("set_current_effect_set",
                               {{"effectSetName", "INTERNAL:COMPETITIVE"}, {"gain", full}}),
            Json({{"effect_set_name", "INTERNAL:COMPETITIVE"}, {"gain", full}}));
  EXPECT_TRUE(sounds_on(capture, {1, 1, 0, 0, 1, 1, 0, 0}));

  // A tuned list: ABS on the two middle backrest zones, the right one at half the left's level.
  const Json tuned = Json::parse(
      R"([{"effectName":"abs","activeZones":[{"zoneName":"backrestMiddleLeft","amplitude":0.5},
                                             {"zoneName":"backrestMiddleRight","amplitude":0.25}]}])");
  EXPECT_EQ(harness.table.call("load_current_effect", {{"effects", tuned}, {"gain", full}}),
            Json(nullptr));
  EXPECT_TRUE(sounds_on(capture, {0, 0, 0, 0, 0, 0, 1, 1}));
  const auto tuned_levels = levels(capture);
  EXPECT_NEAR(tuned_levels[6] / tuned_levels[7], 2.0, 0.1) << describe(tuned_levels);

  EXPECT_EQ(harness.table.call("pause_effects"), Json(nullptr));
  EXPECT_TRUE(sounds_on(capture, {0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(harness.table.call("pause_effects"), Json(nullptr));

  // Play resumes the same list.
  EXPECT_EQ(harness.table.call("play_effects"), Json(nullptr));
  EXPECT_TRUE(sounds_on(capture, {0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(harness.table.call("stop_telemetry_replay"), Json(nullptr));
}

}  // namespace
}  // namespace commands::testing
