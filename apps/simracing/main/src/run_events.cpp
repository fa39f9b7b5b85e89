/*
 * Creates the run's usage-event client, makes it the receiver of panics, and records the shell's
 * Ready and Exit run events through it.
 */
#include "drevane/run_events.hpp"

#include "analytics/create.hpp"
#include "analytics/panic_hook.hpp"

namespace drevane {

std::shared_ptr<analytics::Analytics> start_usage_events(const net::Settings& settings) {
  auto usage = analytics::create(settings.analytics_key, settings.analytics_url);
  analytics::install_panic_hook(usage);
  return usage;
}

void on_run_event(shell_gtk::RunEvent event, analytics::Analytics& usage) {
  switch (event) {
    case shell_gtk::RunEvent::Ready:
      usage.track("app_started", {});
      return;
    case shell_gtk::RunEvent::Exit:
      usage.track("app_exited", {});
      // Flushes right after tracking, so that app_exited leaves with anything still queued, within
      // the limit.
      usage.flush(analytics::kExitFlushLimit);
      return;
  }
}

}  // namespace drevane
