/*
 * Runs the platform's SDL audio host against a private sound server started by VirtualSeat, which
 * points this process's PULSE_SERVER and XDG_RUNTIME_DIR at it for the seat's lifetime. The tests
 * cover the device list and default configuration, callback buffer sizes, the single error
 * reported when the sink is unloaded mid-play, seat searches on a server without outputs, SDL's
 * own start and stop there, format refusal, and the real-time class of the callback thread.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "app/seat_search.hpp"
#include "concurrency/testing/eventually.hpp"
#include "platform/audio_host.hpp"
#include "platform/testing/real_time.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/virtual_seat.hpp"

namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;
using seat_capture::VirtualSeat;

// What the seat search prints when the sound server has no output device at all.
constexpr std::string_view kNoDeviceLines =
    "No matching output device found for: \"\" [channels: 8]\n"
    "Available output devices: \n"
    "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" [channels: 2]\n"
    "Available output devices: \n";

void expect_no_device_found(platform::AudioHost& host) {
  // value_or(99) makes a failed count query fail here instead of passing as zero.
  EXPECT_EQ(host.output_device_count().value_or(99), 0u);
  std::ostringstream printed;
  const auto found = app::find_seat(host, printed);
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(app::display(found.error()),
            "NoDeviceFoundError: No matching device found for any seat");
  // The search tries two configurations in turn, eight channels under an empty name and two under
  // the debug name, and prints the empty device list after each.
  EXPECT_EQ(printed.str(), kNoDeviceLines);
}

TEST(SdlAudioHost, ListsTheSinkPlaysFixedBuffersAndReportsAnUnpluggedDevice) {
  VirtualSeat seat(VirtualSeat::Kind::Seat);
  seat_capture::MonitorCapture capture(seat.sink(), seat.channels(), seat.channel_map());
  std::this_thread::sleep_for(2500ms);

  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  const auto count = (*host)->output_device_count();
  // A failed query becomes 0 and fails the assertion; the server must hold exactly the seat's null
  // sink.
  ASSERT_EQ(count.value_or(0), 1u);
  EXPECT_EQ((*host)->output_device_name(0).value_or(""), "Brannoc Seat 8ch");
  const auto config = (*host)->default_output_config(0);
  ASSERT_TRUE(config.has_value()) << config.error();
  EXPECT_EQ(*config, (platform::OutputConfig{8, 48000, platform::SampleFormat::I16, std::nullopt}));

  // Atomic because the test thread polls these while the stream's callbacks update them.
  std::atomic<std::size_t> buffers = 0;
  std::atomic<std::size_t> odd_sizes = 0;
  std::atomic<int> errors = 0;
  auto stream = (*host)->build_output_stream(
      platform::OutputDevice{"Brannoc Seat 8ch"}, platform::StreamConfig{8, 48000, 1024},
      platform::SampleFormat::F32,
      [&](std::span<std::byte> buffer) {
        // The stream asked for 1024 frames of 8 F32 samples, so every buffer must be 32768 bytes;
        // any other size counts as odd.
        if (buffer.size() != 1024u * 8 * sizeof(float)) ++odd_sizes;
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        ++buffers;
      },
      [&](const platform::StreamError& error) {
        if (error.kind == platform::StreamError::Kind::DeviceNotAvailable) ++errors;
      });
  ASSERT_TRUE(stream.has_value()) << stream.error();
  ASSERT_TRUE((*stream)->play().has_value());
  // More than 20 buffers is at least 21 × 1024 frames, about 0.45 s of play at 48 kHz.
  EXPECT_TRUE(eventually([&] { return buffers > 20; }));
  EXPECT_EQ(odd_sizes, 0u);
  EXPECT_EQ(errors, 0);

  // unplug unloads the null sink with pactl, taking the device away under the running stream.
  seat.unplug();
  EXPECT_TRUE(eventually([&] { return errors > 0; }));
  // Exactly one DeviceNotAvailable report is expected, not one per later callback.
  EXPECT_EQ(errors, 1);
  // Pausing a stream whose device is gone must still succeed.
  EXPECT_TRUE((*stream)->pause().has_value());
}

TEST(SdlAudioHost, AServerWithoutAnyOutputIsSearchedWithoutCrashingUntilTheSeatIsPluggedIn) {
  VirtualSeat server(VirtualSeat::Kind::NoDevice);
  // Three fresh hosts in a row, so a search on a server without outputs is shown to repeat without
  // harm.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto host = platform::default_audio_host();
    ASSERT_TRUE(host.has_value()) << host.error();
    expect_no_device_found(**host);
  }
  // The script adds the seat sink to the running server; a new host is built after it for the
  // search.
  server.plug_seat();
  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  std::ostringstream printed;
  const auto found = app::find_seat(**host, printed);
  ASSERT_TRUE(found.has_value()) << printed.str();
  EXPECT_EQ(found->seat.kind, effects::SeatKind::EightChannelSeat);
}

// SDL itself, not the host (which does not start SDL there): its start copies the server's default
// sink name, and its hotplug thread does the same after every sink or source change, so a server
// that names no default sink must not take the process down (the seat's sink unloaded right after
// a stream started on it reaches the same copy on SDL's own thread).
TEST(SdlAudioHost, SdlStartsAndStopsOnAServerThatNamesNoDefaultSink) {
  VirtualSeat server(VirtualSeat::Kind::NoDevice);
  // Keeps SDL from installing its own signal handlers in the test process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // Zero devices on each of three start and stop cycles.
    EXPECT_EQ(SDL_GetNumAudioDevices(0), 0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

TEST(SdlAudioHost, TheSearchAfterTheSeatWasUnpluggedMidPlayFindsNoDevice) {
  VirtualSeat seat(VirtualSeat::Kind::Seat);
  seat_capture::MonitorCapture capture(seat.sink(), seat.channels(), seat.channel_map());
  std::this_thread::sleep_for(2500ms);
  {
    // The stream and host live in this block so both are destroyed before the search below.
    auto host = platform::default_audio_host();
    ASSERT_TRUE(host.has_value()) << host.error();
    // Any stream error sets it, whatever its kind.
    std::atomic<bool> failed = false;
    auto stream = (*host)->build_output_stream(
        platform::OutputDevice{"Brannoc Seat 8ch"}, platform::StreamConfig{8, 48000, 1024},
        platform::SampleFormat::F32,
        [](std::span<std::byte> buffer) { std::fill(buffer.begin(), buffer.end(), std::byte{0}); },
        [&](const platform::StreamError&) { failed = true; });
    ASSERT_TRUE(stream.has_value()) << stream.error();
    ASSERT_TRUE((*stream)->play().has_value());
    seat.unplug();
    // ASSERT, since the search below only means something once the stream has seen the loss.
    ASSERT_TRUE(eventually([&] { return failed.load(); }));
  }
  // The stream and its host are gone, as after the restart that follows a stream error.
  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  expect_no_device_found(**host);
}

TEST(SdlAudioHost, RefusesFormatsItCannotCarry) {
  VirtualSeat seat(VirtualSeat::Kind::Seat);
  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  auto stream = (*host)->build_output_stream(
      platform::OutputDevice{"Brannoc Seat 8ch"}, platform::StreamConfig{8, 48000, 1024},
      platform::SampleFormat::F64, [](std::span<std::byte>) {},
      [](const platform::StreamError&) {});
  // F64 must fail when the stream is built, with this message; no callback is ever expected.
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error(), "sample format F64 is not supported by the audio host");
}

}  // namespace

// SDL gives its audio thread only a raised ordinary priority, with which it woke many milliseconds
// late on a loaded machine; the stream asks for a real-time class on its first callback.
TEST(SdlAudioHost, TheCallbackRunsInARealTimeClassWhereThatIsGranted) {
  if (!platform::testing::real_time_granted_here())
    GTEST_SKIP() << "this process may not take a real-time class";

  VirtualSeat seat(VirtualSeat::Kind::Seat);
  seat_capture::MonitorCapture capture(seat.sink(), seat.channels(), seat.channel_map());
  std::this_thread::sleep_for(2500ms);
  auto host = platform::default_audio_host();
  ASSERT_TRUE(host.has_value()) << host.error();
  std::atomic<int> buffers = 0;
  std::atomic<int> real_time_buffers = 0;
  // 512-frame periods, half of the other tests', give more callbacks in the same time.
  auto stream = (*host)->build_output_stream(
      platform::OutputDevice{"Brannoc Seat 8ch"}, platform::StreamConfig{8, 48000, 512},
      platform::SampleFormat::F32,
      [&](std::span<std::byte> buffer) {
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        if (platform::testing::this_thread_in_real_time_class()) ++real_time_buffers;
        ++buffers;
      },
      [](const platform::StreamError&) {});
  ASSERT_TRUE(stream.has_value()) << stream.error();
  ASSERT_TRUE((*stream)->play().has_value());
  EXPECT_TRUE(eventually([&] { return buffers > 10; }));
  EXPECT_TRUE((*stream)->pause().has_value());
  // Equality means every counted callback, the first included, already ran in a real-time class.
  EXPECT_EQ(real_time_buffers, buffers);
}
