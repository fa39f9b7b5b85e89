#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace whole_program {

// When a program's window can be seen: on the X display named by DISPLAY, a top-level window of
// process `pid` (its _NET_WM_PID) that is mapped and viewable and whose pixels are no longer all
// one colour (the page has drawn). Polls every 10 ms; nothing when it did not happen within
// `limit`.
std::optional<std::chrono::steady_clock::time_point> wait_for_drawn_window(
    pid_t pid, std::chrono::milliseconds limit);

}  // namespace whole_program
