#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace shell {

// Sends events to every listener of the page. May be called from any thread; never blocks the
// caller on the main loop. Emitting after the window has closed does nothing.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace shell
