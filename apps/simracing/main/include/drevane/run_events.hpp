#pragma once

#include <memory>

#include "analytics/analytics.hpp"
#include "net/settings.hpp"
#include "shell_gtk/shell.hpp"

namespace drevane {

// The run's usage-event client, made from the service settings (the logging stand-in when the key
// or the address is not configured) and made the receiver of every panic. The key and the address
// are never logged.
std::shared_ptr<analytics::Analytics> start_usage_events(const net::Settings& settings);

// Ready: records "app_started". Exit: records "app_exited", then flushes for at most
// analytics::kExitFlushLimit, so that both events of the run leave before the process ends and an
// offline machine does not hang at exit.
void on_run_event(shell_gtk::RunEvent event, analytics::Analytics& usage);

}  // namespace drevane
