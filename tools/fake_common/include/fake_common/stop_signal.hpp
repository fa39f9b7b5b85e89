#pragma once

namespace fake_common {

// Makes SIGINT and SIGTERM ask the fake game to stop instead of ending it at once, so that it can
// leave its loop and clean up.
void stop_on_signals();

// Whether SIGINT or SIGTERM has come since stop_on_signals().
bool stop_requested();

}  // namespace fake_common
