#include "call_stack.hpp"

#include <windows.h>

#include <array>
#include <cstdio>

namespace effects {

// Without debug symbols at hand, frames are named by their return addresses.
std::vector<std::string> call_stack_symbols() {
  std::array<void*, 64> frames{};
  const USHORT count =
      CaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  std::vector<std::string> symbols;
  for (USHORT i = 0; i < count; ++i) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%p", frames[i]);
    symbols.emplace_back(text.data());
  }
  return symbols;
}

}  // namespace effects
