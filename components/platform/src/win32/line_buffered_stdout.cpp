#include "platform/line_buffered_stdout.hpp"

#include <cstdio>

namespace platform {

// The Windows C library has no line buffering (_IOLBF buffers fully): every write leaves at once.
void line_buffer_stdout() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

}  // namespace platform
