#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <string>

namespace json {

// The shortest decimal digits that read back as the same floating-point value:
// value = ±digits × 10^exponent, digits without leading zeros (just "0" for zero).
struct ShortestDecimal {
  std::array<char, 20> digits{};
  int length = 0;
  int exponent = 0;
  bool negative = false;
};

// For finite values only.
ShortestDecimal shortest_decimal(float value);
ShortestDecimal shortest_decimal(double value);

// JSON number text of a float: the shortest text that reads back as the same value at the
// value's own precision; whole values keep ".0"; exponent form ("1e20", "1.5e-7") once the
// decimal point would sit more than 13 (float) or 16 (double) digits left of the first digit's
// end, or more than 5 (float) or 4 (double) zeros right of it. Not finite: "null".
void append_float(std::string& out, float value);
void append_float(std::string& out, double value);

// Plain decimal digits, with a minus sign for negative values; 128-bit values included.
template <typename Integer>
requires std::integral<Integer>
void append_integer(std::string& out, Integer value) {
  std::array<char, 48> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

}  // namespace json
