/*
 * Hands a heap copy of the task to a one-shot GLib idle source at default priority, whose destroy
 * callback frees it.
 */
#include "main_thread.hpp"

#include <glib.h>

#include <utility>

namespace shell_gtk {

void post_to_main(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source after its one run is what makes GLib call the destroy callback that
        // deletes the task.
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace shell_gtk
