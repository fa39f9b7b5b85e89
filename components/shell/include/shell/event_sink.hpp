#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

// Sends events to every listener of the page. May be called from any thread; never blocks the
// caller on the main loop. Emitting after the window has closed does nothing.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
  // Sends a payload that is already JSON text, unchanged (key order and number texts as they
  // are, which `emit` does not keep). A sink without its own way parses it and emits that.
  virtual void emit_text(std::string_view event, std::string json_text) {
    emit(event, nlohmann::json::parse(json_text));
  }
};

}  // namespace shell
