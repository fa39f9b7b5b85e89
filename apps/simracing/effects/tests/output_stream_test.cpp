/*
 * Tests OutputMixer, which reads a shared effect list and writes interleaved frames for one seat
 * in a chosen sample format. Per frame it samples every effect once, replaces values within an
 * effect, adds across effects and clamps the sum at 1. It then converts the sum: floats pass
 * through, signed integers are scaled by the positive range and truncated, and unsigned integers
 * are offset by half their range so silence sits at the midpoint. data_callback wraps a shared
 * mixer into a callback that writes raw bytes in a given platform format.
 */
#include "effects/output_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "effects/zones.hpp"

namespace effects {
namespace {

// An effect whose every sample is the same value; counts how often it was sampled.
class ConstantEffect final : public EffectBase {
 public:
  // samples is an optional counter that is bumped on every sample() call; a null pointer leaves
  // the calls uncounted.
  ConstantEffect(ZoneList zones, float value, int* samples = nullptr)
      : EffectBase(std::move(zones), 1.0F, 1.0F, 1.0F), value_(value), samples_(samples) {}
  std::string_view name() const override { return "constant"; }
  void update(const telemetry::CarState&, DeferredWork&) override {}
  void reset() override {}
  float sample() override {
    if (samples_) ++*samples_;
    return value_;
  }
  OscillatorState oscillator_state() const override { return {}; }

 private:
  float value_;
  int* samples_;
};

// Wraps an effect list in the shared SharedEffects handle that the OutputMixer constructor takes.
EffectsHandle shared(EffectList list) {
  auto handle = std::make_shared<SharedEffects>();
  handle->effects = std::move(list);
  return handle;
}

// A fold expression pushes each unique_ptr in argument order, because an initializer list cannot
// hold move-only values.
template <typename... Effects>
EffectList list_of(Effects... effects) {
  EffectList list;
  (list.push_back(std::move(effects)), ...);
  return list;
}

using Z = SeatZone;

TEST(OutputMixer, ReplacesWithinAnEffectAddsAcrossEffectsAndClamps) {
  // On the 2-channel debug device both front seat zones land on channel 0: the later zone of
  // one effect wins (0.6 × 0.5), a second effect adds to it, a third pushes channel 1 past 1.
  auto effects = shared(
      list_of(std::make_unique<ConstantEffect>(
                  ZoneList{{Z::SeatFrontLeft, 0.4F}, {Z::SeatFrontRight, 0.6F}}, 0.5F),
              std::make_unique<ConstantEffect>(ZoneList{{Z::SeatMiddleLeft, 1.0F}}, 0.25F),
              std::make_unique<ConstantEffect>(ZoneList{{Z::BackrestBottomLeft, 1.0F}}, 0.75F),
              std::make_unique<ConstantEffect>(ZoneList{{Z::BackrestMiddleLeft, 0.5F}}, 1.0F)));
  // The last argument matches the seat kind's channel count in every test here: 2 for HeadPhones
  // and 8 for the eight-channel seat.
  OutputMixer mixer(Seat{SeatKind::HeadPhones, "debug"}, effects, 2);

  // Three frames of two channels; -9 would show any cell the mixer skipped.
  std::vector<float> frames(3 * 2, -9.0F);
  mixer.write_output_frames(std::span<float>(frames));
  for (int frame = 0; frame < 3; ++frame) {
    // Channel 0 is 0.6 × 0.5 = 0.3 from the first effect plus 0.25 from the second.
    EXPECT_FLOAT_EQ(frames[frame * 2], 0.3F + 0.25F);
    EXPECT_EQ(frames[frame * 2 + 1], 1.0F);  // 0.75 + 0.5 clamped
  }

  // Full scale 1.0 × 32768 does not fit in int16, so channel 1 comes out as 32767.
  std::vector<std::int16_t> i16(2);
  mixer.write_output_frames(std::span<std::int16_t>(i16));
  EXPECT_EQ(i16, (std::vector<std::int16_t>{18022, 32767}));  // 0.55 × 32768 truncated

  std::vector<std::uint8_t> u8(2);
  mixer.write_output_frames(std::span<std::uint8_t>(u8));
  // 0.55 × 128 = 70.4 truncates to 70 above the midpoint 128, and the clamped 1.0 maps to the top
  // value 255.
  EXPECT_EQ(u8, (std::vector<std::uint8_t>{128 + 70, 255}));
}

// Five frames of eight channels. SeatMiddleRight drives channel 5, and the zone-less effect is
// still sampled once per frame, so both counters reach 5.
TEST(OutputMixer, EveryEffectIsSampledOncePerFrameEvenWhenItDrivesNoChannel) {
  int driving = 0;
  int silent = 0;
  auto effects = shared(list_of(
      std::make_unique<ConstantEffect>(ZoneList{{Z::SeatMiddleRight, 1.0F}}, 0.5F, &driving),
      std::make_unique<ConstantEffect>(ZoneList{}, 0.5F, &silent)));
  OutputMixer mixer(Seat{SeatKind::EightChannelSeat, "seat"}, effects, 8);
  std::vector<double> frames(5 * 8);
  mixer.write_output_frames(std::span<double>(frames));
  EXPECT_EQ(driving, 5);
  EXPECT_EQ(silent, 5);
  for (int frame = 0; frame < 5; ++frame) {
    for (int channel = 0; channel < 8; ++channel) {
      EXPECT_EQ(frames[frame * 8 + channel], channel == 5 ? 0.5 : 0.0);
    }
  }
}

// Every buffer is prefilled with 7, so an unwritten cell would show. Unsigned formats have their
// silence at the midpoint, 2^31 and 2^63, and a NaN sample is written as that same silence.
TEST(OutputMixer, SilenceAndNaNAreWrittenAsEachFormatsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (bool with_nan : {false, true}) {
    SCOPED_TRACE(with_nan);
    auto effects = with_nan ? shared(list_of(std::make_unique<ConstantEffect>(
                                  ZoneList{{Z::SeatFrontLeft, 1.0F}}, nan)))
                            : shared({});
    OutputMixer mixer(Seat{SeatKind::EightChannelSeat, "seat"}, effects, 8);

    std::vector<std::uint32_t> u32(8, 7);
    mixer.write_output_frames(std::span<std::uint32_t>(u32));
    EXPECT_EQ(u32, std::vector<std::uint32_t>(8, 2147483648u));
    std::vector<std::uint64_t> u64(8, 7);
    mixer.write_output_frames(std::span<std::uint64_t>(u64));
    EXPECT_EQ(u64, std::vector<std::uint64_t>(8, 9223372036854775808ull));
    std::vector<float> f32(8, 7.0F);
    mixer.write_output_frames(std::span<float>(f32));
    EXPECT_EQ(f32, std::vector<float>(8, 0.0F));
    std::vector<std::int8_t> i8(8, 7);
    mixer.write_output_frames(std::span<std::int8_t>(i8));
    EXPECT_EQ(i8, std::vector<std::int8_t>(8, 0));
  }
}

// For U16, 0.5 maps to 32768 + 0.5 × 32768 = 49152 on channel 1 of both frames, and the undriven
// channel 0 stays at the midpoint 32768.
TEST(OutputMixer, ByteCallbackWritesTheStreamsFormat) {
  auto effects =
      shared(list_of(std::make_unique<ConstantEffect>(ZoneList{{Z::SeatFrontRight, 1.0F}}, 0.5F)));
  auto mixer = std::make_shared<OutputMixer>(Seat{SeatKind::EightChannelSeat, "seat"}, effects, 8);
  const auto callback = OutputMixer::data_callback(mixer, platform::SampleFormat::U16);
  std::vector<std::uint16_t> frames(2 * 8);
  callback(std::as_writable_bytes(std::span(frames)));
  EXPECT_EQ(frames[1], 49152);
  EXPECT_EQ(frames[8 + 1], 49152);
  EXPECT_EQ(frames[0], 32768);
}

}  // namespace
}  // namespace effects
