// The stamping host passes the stream through unchanged and notes the callbacks where sound
// begins after silence, telling silence from sound in each sample format.
#include "stamping_audio_host.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/testing/scripted_audio_host.hpp"

namespace {

using game_to_seat::Clock;
using platform::SampleFormat;

// Copies the values' bytes into a byte buffer, the form a stream of that sample format would hold;
// two floats give 8 bytes.
template <typename T>
std::vector<std::byte> bytes_of(std::vector<T> values) {
  std::vector<std::byte> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST(CarriesSound, TellsSilenceFromSoundInEachFormat) {
  struct Case {
    const char* name;
    std::vector<std::byte> buffer;
    SampleFormat format;
    bool sound;
  };
  // Negative zero has its sign bit set yet counts as silence, so these cases show that silence is
  // judged by value, not by bytes. Any non-zero value, however small, counts as sound, and so does
  // NaN. An empty buffer is silence.
  const std::vector<Case> cases{
      {"float zeros", bytes_of<float>({0.0F, 0.0F}), SampleFormat::F32, false},
      {"float negative zero", bytes_of<float>({-0.0F, 0.0F}), SampleFormat::F32, false},
      {"float tiny", bytes_of<float>({0.0F, 1e-30F}), SampleFormat::F32, true},
      {"float NaN", bytes_of<float>({std::numeric_limits<float>::quiet_NaN()}), SampleFormat::F32,
       true},
      {"double negative zero", bytes_of<double>({-0.0}), SampleFormat::F64, false},
      {"int16 zeros", bytes_of<std::int16_t>({0, 0, 0}), SampleFormat::I16, false},
      {"int16 one step", bytes_of<std::int16_t>({0, 0, -1}), SampleFormat::I16, true},
      {"empty", {}, SampleFormat::I16, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game_to_seat::carries_sound(c.buffer, c.format), c.sound) << c.name;
  }
}

TEST(StampingAudioHost, NotesWhereSoundBeginsAfterSilenceAndPassesTheBufferOn) {
  auto inner = std::make_shared<platform::testing::ScriptedAudioHost>();
  // The 2 is the room for noted starts: the script's third start is only counted, so sound_starts
  // ends with two entries.
  game_to_seat::StampingAudioHost host(inner, 2);
  // What the effects write, callback by callback: silent, sound, sound, silent, sound, silent,
  // sound (the third start finds no room left and is only counted).
  const std::vector<float> script{0, 0.5F, 0.25F, 0, -0.5F, 0, 0.5F};
  // Each callback writes the next script value as one float and moves next on by one.
  std::size_t next = 0;
  auto stream = host.build_output_stream(
      platform::OutputDevice{"seat"}, platform::StreamConfig{1, 48000, 1}, SampleFormat::F32,
      [&](std::span<std::byte> buffer) {
        const float value = script[next++];
        std::memcpy(buffer.data(), &value, sizeof value);
      },
      [](const platform::StreamError&) {});
  ASSERT_TRUE(stream.has_value());
  ASSERT_TRUE((*stream)->play().has_value());
  // Rendering the inner host's stream runs the stamping host's callback as a device would, one
  // script step per render.
  const auto record = inner->streams().back();
  std::vector<Clock::time_point> before_sound;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // A start noted during callback i lies between before_sound[i] and before_sound[i + 1]. The
    // bounds below check callbacks 1 and 4, where sound follows silence. Callback 2 (0.25 after
    // 0.5) continues a sound and notes nothing.
    before_sound.push_back(Clock::now());
    std::vector<std::byte> buffer(sizeof(float));
    ASSERT_TRUE(record->render(buffer));
    float written = 0;
    std::memcpy(&written, buffer.data(), sizeof written);
    // The host passes the written value through unchanged.
    EXPECT_EQ(written, script[i]);
  }
  const auto starts = host.sound_starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_GE(starts[0], before_sound[1]);
  EXPECT_LT(starts[0], before_sound[2]);
  EXPECT_GE(starts[1], before_sound[4]);
  EXPECT_LT(starts[1], before_sound[5]);
  // Every callback is counted, silent or not, so there are seven.
  EXPECT_EQ(host.callbacks(), script.size());
}

}  // namespace
