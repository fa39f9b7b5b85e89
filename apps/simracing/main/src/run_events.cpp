#include "drevane/run_events.hpp"

namespace drevane {

void on_run_event(shell_gtk::RunEvent event, analytics::Analytics& usage, const Flush& flush) {
  switch (event) {
    case shell_gtk::RunEvent::Ready:
      usage.track("app_started", {});
      return;
    case shell_gtk::RunEvent::Exit:
      usage.track("app_exited", {});
      flush(kExitFlushLimit);
      return;
  }
}

}  // namespace drevane
