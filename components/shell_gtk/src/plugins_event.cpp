/*
 * Registers the listen and unlisten commands. Each reads the text argument event and passes it to
 * the matching EventQueue member through a member pointer.
 */
#include <utility>

#include "plugin_arguments.hpp"
#include "shell_gtk/plugins.hpp"

namespace shell_gtk {

void add_event_plugin(shell::CommandRegistry& commands, EventQueue& events) {
  // The handlers hold events by reference, so the queue must outlive every handler registered
  // here.
  const auto add = [&](std::string name, void (EventQueue::*change)(std::string_view)) {
    commands.add(std::move(name),
                 [&events, change](const nlohmann::json& arguments, shell::Reply reply) {
                   auto event = text_argument(arguments, "event");
                   if (!event) return reply(std::unexpected(event.error()));
                   (events.*change)(*event);
                   reply(nlohmann::json());
                 });
  };
  add("plugin:event|listen", &EventQueue::listen);
  add("plugin:event|unlisten", &EventQueue::unlisten);
}

}  // namespace shell_gtk
