#pragma once

namespace platform {

// The exit code of a process that ends in order to be started again.
inline constexpr int kRestartExitCode = 2147483647;

// Starts this program again with the same arguments and environment, then ends the running
// process with kRestartExitCode (standard streams flushed, no destructors run: other threads may
// still be busy). Never returns. The program is started from the path its file had when this
// process started, so that a file an update has put in its place runs, under its own name.
[[noreturn]] void restart_program();

}  // namespace platform
