#include "json/number_text.hpp"

#include <cmath>

namespace json {
namespace {

// Splits std::to_chars' shortest scientific text ("-1.2345e+07") into digits and exponent.
template <typename Float>
ShortestDecimal split_scientific(Float value) {
  std::array<char, 48> text;
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific)
          .ptr;
  ShortestDecimal decimal;
  const char* p = text.data();
  if (*p == '-') {
    decimal.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[static_cast<std::size_t>(decimal.length++)] = *p;
  }
  int exponent = 0;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, end, exponent);
  decimal.exponent = exponent - (decimal.length - 1);
  return decimal;
}

// Lays the digits out in plain or exponent form. `max_integer_digits` is the largest position
// of the decimal point after the first digit that stays plain; `max_leading_zeros` the most
// zeros between the point and the first digit that stay plain.
void append_layout(std::string& out, const ShortestDecimal& d, int max_integer_digits,
                   int max_leading_zeros) {
  if (d.negative) out += '-';
  const char* digits = d.digits.data();
  const int point = d.length + d.exponent;  // digits before the decimal point
  if (d.exponent >= 0 && point <= max_integer_digits) {
    out.append(digits, static_cast<std::size_t>(d.length));
    out.append(static_cast<std::size_t>(d.exponent), '0');
    out += ".0";
  } else if (point > 0 && point <= max_integer_digits) {
    out.append(digits, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<std::size_t>(d.length - point));
  } else if (point <= 0 && -point <= max_leading_zeros) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(d.length));
  } else {
    out += digits[0];
    if (d.length > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(d.length - 1));
    }
    out += 'e';
    append_integer(out, point - 1);
  }
}

}  // namespace

ShortestDecimal shortest_decimal(float value) { return split_scientific(value); }
ShortestDecimal shortest_decimal(double value) { return split_scientific(value); }

void append_float(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_layout(out, shortest_decimal(value), 13, 5);
}

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_layout(out, shortest_decimal(value), 16, 4);
}

}  // namespace json
