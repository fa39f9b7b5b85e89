#pragma once

namespace platform {

// Makes every line written to standard output leave when it ends, also when standard output is a
// file or a pipe (where the C library would otherwise hold it back in blocks of several KiB, and a
// process ended by a signal would lose it). Call first thing in main, before anything is written.
void line_buffer_stdout();

}  // namespace platform
