/*
 * Makes stdout flush at each newline, with a BUFSIZ buffer.
 */
#include "platform/line_buffered_stdout.hpp"

#include <cstdio>

namespace platform {

void line_buffer_stdout() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

}  // namespace platform
