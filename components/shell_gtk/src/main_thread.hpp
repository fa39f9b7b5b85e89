#pragma once

#include <functional>

namespace shell_gtk {

// Runs `task` on the GTK main loop, soon; callable from any thread (also the main one, where it
// runs after the current callback returns). Tasks run in the order they were posted.
void post_to_main(std::function<void()> task);

}  // namespace shell_gtk
