#pragma once

#include <chrono>
#include <functional>

#include "analytics/analytics.hpp"
#include "shell_gtk/shell.hpp"

namespace drevane {

// How long the exit waits for the usage events to be sent, so that an offline machine does not
// hang at exit.
inline constexpr std::chrono::milliseconds kExitFlushLimit{3000};

// Sends what the client has queued, waiting at most the given time.
using Flush = std::function<void(std::chrono::milliseconds)>;

// Ready: records "app_started". Exit: records "app_exited", then flushes for at most
// kExitFlushLimit, so that both events of the run leave before the process ends.
void on_run_event(shell_gtk::RunEvent event, analytics::Analytics& usage, const Flush& flush);

}  // namespace drevane
