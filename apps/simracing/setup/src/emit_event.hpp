#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/event_sink.hpp"

namespace setup {

// Emits `event` to every listener of the page. Each emission is also logged at trace level under
// the target "app_lib::events" (event name and payload), which tools and tests can switch on with
// DREVANE_LOG to watch what the page is sent.
void emit_event(shell::EventSink& events, std::string_view event, const nlohmann::json& payload);
// The same for a payload that is already JSON text, sent unchanged.
void emit_event_text(shell::EventSink& events, std::string_view event, std::string json_text);

}  // namespace setup
