#pragma once

#include <string_view>

namespace fake_common {

// `line` without its trailing line end ("\n", "\r\n" or any run of them).
inline std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace fake_common
