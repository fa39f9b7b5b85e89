#pragma once

#include <string_view>

namespace fake_common {

// Walks a command line made of "--flag value" pairs, handing each pair to `accept`, which answers
// whether it took it. False as soon as a flag has no value or `accept` refuses a pair.
template <typename Accept>
bool for_each_flag(int argc, char** argv, Accept accept) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    if (!accept(flag, value)) return false;
  }
  return true;
}

}  // namespace fake_common
