#pragma once

#include <string>
#include <vector>

namespace effects {

// The symbol names of the calling thread's stack frames, innermost first (as far as the
// platform can name them).
std::vector<std::string> call_stack_symbols();

}  // namespace effects
