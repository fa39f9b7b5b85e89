#pragma once

namespace platform {

// The program's own handling of the requests to end it: SIGINT and SIGTERM (Ctrl+C in a
// terminal, a service manager's stop; on Windows the console's Ctrl+C, Ctrl+Break and close).
// The handler only raises a flag; the program looks at it and ends cleanly (streams stopped,
// threads joined, files flushed). Install before any thread starts. The audio host keeps the
// audio library from installing handlers of its own.
void install_stop_handlers();

// Whether a request to end the program has come since install_stop_handlers.
bool stop_requested();

}  // namespace platform
