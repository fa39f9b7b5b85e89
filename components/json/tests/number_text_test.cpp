#include "json/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

template <typename Float>
std::string text(Float value) {
  std::string out;
  json::append_float(out, value);
  return out;
}

// Single precision: plain text while the decimal point stays within 13 digits of the first digit
// and at most 5 zeros follow the point; exponent form beyond, without "+" or leading zeros.
TEST(FloatText, SinglePrecisionLayoutTable) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1.0f, "1.0"},
      {3.0f, "3.0"},
      {-2.5f, "-2.5"},
      {0.1f, "0.1"},  // not the digits of the double widening
      {0.8f, "0.8"},
      {1.1f, "1.1"},
      {16777216.0f, "16777216.0"},
      {123.456f, "123.456"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1.5e13f, "1.5e13"},
      {1e20f, "1e20"},
      {3.4028235e38f, "3.4028235e38"},
      {1e-6f, "0.000001"},
      {1.5e-6f, "0.0000015"},
      {1e-7f, "1e-7"},
      {1.25e-7f, "1.25e-7"},
      {1e-45f, "1e-45"},
      {-1e-45f, "-1e-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.value), c.expected) << c.expected;
}

// Double precision: the same layout with 16 integer digits and 4 zeros after the point.
TEST(FloatText, DoublePrecisionLayoutTable) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0.0"},
      {16.0, "16.0"},
      {16.666666666666668, "16.666666666666668"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.2345e20, "1.2345e20"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.value), c.expected) << c.expected;
}

TEST(FloatText, NotFiniteIsNull) {
  EXPECT_EQ(text(std::numeric_limits<float>::quiet_NaN()), "null");
  EXPECT_EQ(text(-std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(text(std::numeric_limits<double>::infinity()), "null");
}

// Every written text reads back to the same bits, over a wide sweep of single-precision values.
TEST(FloatText, RoundTripsSinglePrecision) {
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 0x00012345u) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const std::string written = text(value);
    float back = 0;
    std::from_chars(written.data(), written.data() + written.size(), back);
    EXPECT_EQ(back, value) << written;
  }
}

TEST(IntegerText, WritesFull128BitValues) {
  std::string out;
  json::append_integer(out, static_cast<unsigned __int128>(1) << 64);
  out += ' ';
  json::append_integer(out, ~static_cast<unsigned __int128>(0));
  out += ' ';
  json::append_integer(out, std::int32_t{-2147483647 - 1});
  EXPECT_EQ(out, "18446744073709551616 340282366920938463463374607431768211455 -2147483648");
}

}  // namespace
