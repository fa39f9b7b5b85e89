#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace fake_common {

// Reads the whole of `text` as a number into `out`; false (with `out` unspecified) when any part
// of it is not one or the number does not fit.
template <typename T>
bool parse_number(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace fake_common
