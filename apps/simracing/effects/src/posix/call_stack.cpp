/*
 * Captures up to 64 return addresses of the current thread and turns each into a readable symbol
 * name, demangling C++ names where it can.
 */
#include "call_stack.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace effects {
namespace {

// backtrace_symbols gives "binary(mangled+0x12) [0x...]": keep the demangled symbol, else the
// whole text.
std::string symbol_name(const char* text) {
  const std::string line(text);
  const auto open = line.find('(');
  const auto plus = line.find('+', open);
  // Falls back to the whole line when there is no parenthesis, no offset after it, or an empty
  // name as in "binary(+0x12)".
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  // A name that does not demangle, such as a plain C name, is returned as found.
  return status == 0 ? std::string(demangled.get()) : mangled;
}

}  // namespace

std::vector<std::string> call_stack_symbols() {
  std::array<void*, 64> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  std::unique_ptr<char*, decltype(&std::free)> texts(backtrace_symbols(frames.data(), count),
                                                     &std::free);
  std::vector<std::string> symbols;
  // backtrace_symbols gives null on failure, and then no names are returned.
  if (!texts) return symbols;
  for (int i = 0; i < count; ++i) symbols.push_back(symbol_name(texts.get()[i]));
  return symbols;
}

}  // namespace effects
