#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace shell_gtk {

// ASCII letters in lower case; every other byte unchanged.
inline std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace shell_gtk
