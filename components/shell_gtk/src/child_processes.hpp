#pragma once

#include <sys/types.h>

#include <chrono>
#include <string_view>
#include <vector>

namespace shell_gtk {

// The children of this process whose executable file is named `program` (its last path part).
// Linux: read from /proc.
std::vector<pid_t> children_running(std::string_view program);

struct EndedChildren {
  std::vector<pid_t> killed;  // those that had not ended within the grace time after TERM
  std::vector<pid_t> left;    // those still running after KILL
};

// Ends those of `children` that are children of this process running `program` (see
// children_running): sends them TERM, waits up to `grace` for them to end, then kills those left
// (KILL) and waits up to `kill_limit` for them to be gone. A child that has ended but is not
// reaped yet counts as gone: it runs nothing. Signals reach only the processes checked, never one
// that took a checked id after it was reaped.
EndedChildren end_children(const std::vector<pid_t>& children, std::string_view program,
                           std::chrono::milliseconds grace, std::chrono::milliseconds kill_limit);

}  // namespace shell_gtk
