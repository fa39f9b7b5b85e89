#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace seat_capture {

// Starts `arguments` (looked up on PATH; an argument list, no shell) with no descriptor of this
// process but the standard ones, and `out` (if not -1) as its standard output. -1 when it cannot
// start.
pid_t start_child(const std::vector<std::string>& arguments, int out = -1);

// Waits at most `limit` for `child` to end, then kills it; its exit code, or -1 when it was killed
// or ended by a signal. Every wait on a child of this library is bounded by this.
int reap_child(pid_t child, std::chrono::milliseconds limit);

// Starts `arguments` and waits at most `limit` for it.
int run_child(const std::vector<std::string>& arguments, std::chrono::milliseconds limit);

}  // namespace seat_capture
