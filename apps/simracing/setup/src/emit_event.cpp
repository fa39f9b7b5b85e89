/*
 * Forwards events to the page's EventSink, tracing each one with its payload first.
 */
#include "emit_event.hpp"

#include "logging/targets.hpp"

namespace setup {

void emit_event(shell::EventSink& events, std::string_view event, const nlohmann::json& payload) {
  logging::Target& log = logging::targets::app_lib_events;
  // The should_log check skips payload.dump() when trace is off, so serialising costs nothing
  // then.
  if (log->should_log(spdlog::level::trace)) log->trace("{} {}", event, payload.dump());
  events.emit(event, payload);
}

void emit_event_text(shell::EventSink& events, std::string_view event, std::string json_text) {
  logging::Target& log = logging::targets::app_lib_events;
  if (log->should_log(spdlog::level::trace)) log->trace("{} {}", event, json_text);
  events.emit_text(event, std::move(json_text));
}

}  // namespace setup
