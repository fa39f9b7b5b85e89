#include "effects/sample_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace effects {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row per mix value (before clamping), its expected sample in each of the ten formats.
struct Row {
  float mix;
  std::int8_t i8;
  std::int16_t i16;
  std::int32_t i32;
  std::int64_t i64;
  std::uint8_t u8;
  std::uint16_t u16;
  std::uint32_t u32;
  std::uint64_t u64;
  float f32;
};

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();

const Row kRows[] = {
    // Exactly full scale: the positive end saturates one below 2^(bits-1).
    {1.0F, 127, 32767, 2147483647, kI64Max, 255, 65535, 4294967295u, 18446744073709551615ull, 1.0F},
    {-1.0F, -128, -32768, -2147483647 - 1, kI64Min, 0, 0, 0, 0, -1.0F},
    // Beyond the range: clamped to the same values.
    {1.3F, 127, 32767, 2147483647, kI64Max, 255, 65535, 4294967295u, 18446744073709551615ull, 1.0F},
    {-7.0F, -128, -32768, -2147483647 - 1, kI64Min, 0, 0, 0, 0, -1.0F},
    // Silence: the middle of the unsigned formats.
    {0.0F, 0, 0, 0, 0, 128, 32768, 2147483648u, 9223372036854775808ull, 0.0F},
    // Truncation toward zero, in single precision.
    {0.3F, 38, 9830, 644245120, 2767011721007595520, 166, 42598, 2791728768u,
     11990383757862371328ull, 0.3F},
    {-0.3F, -38, -9830, -644245120, -2767011721007595520, 90, 22938, 1503238528u,
     6456360315847180288ull, -0.3F},
    {0.5F, 64, 16384, 1073741824, 4611686018427387904, 192, 49152, 3221225472u,
     13835058055282163712ull, 0.5F},
    // A NaN is written as silence on every format.
    {kNaN, 0, 0, 0, 0, 128, 32768, 2147483648u, 9223372036854775808ull, 0.0F},
};

TEST(SampleConversion, TenFormatsAgreeWithTheTable) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.mix);
    const float x = clamp_mix(row.mix);
    EXPECT_EQ(to_sample<std::int8_t>(x), row.i8);
    EXPECT_EQ(to_sample<std::int16_t>(x), row.i16);
    EXPECT_EQ(to_sample<std::int32_t>(x), row.i32);
    EXPECT_EQ(to_sample<std::int64_t>(x), row.i64);
    EXPECT_EQ(to_sample<std::uint8_t>(x), row.u8);
    EXPECT_EQ(to_sample<std::uint16_t>(x), row.u16);
    EXPECT_EQ(to_sample<std::uint32_t>(x), row.u32);
    EXPECT_EQ(to_sample<std::uint64_t>(x), row.u64);
    EXPECT_EQ(to_sample<float>(x), row.f32);
    EXPECT_EQ(to_sample<double>(x), static_cast<double>(row.f32));
  }
}

TEST(SampleConversion, ClampKeepsValuesInRangeAndLetsNaNThrough) {
  EXPECT_EQ(clamp_mix(1.0F), 1.0F);
  EXPECT_EQ(clamp_mix(-0.25F), -0.25F);
  EXPECT_EQ(clamp_mix(2.5F), 1.0F);
  EXPECT_EQ(clamp_mix(-std::numeric_limits<float>::infinity()), -1.0F);
  EXPECT_TRUE(std::isnan(clamp_mix(kNaN)));
}

TEST(SampleConversion, LargestFloatBelowFullScaleStaysExact) {
  // The largest single-precision value below 2^31 converts without saturating.
  const float below = std::nextafter(1.0F, 0.0F);
  EXPECT_EQ(to_sample<std::int32_t>(below), 2147483520);
  EXPECT_EQ(to_sample<std::int64_t>(below), 9223371487098961920);
}

}  // namespace
}  // namespace effects
