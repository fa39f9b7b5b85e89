#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/event_sink.hpp"

namespace shell::testing {

struct EmittedEvent {
  std::string event;
  nlohmann::json payload;
  bool operator==(const EmittedEvent&) const = default;
};

// Keeps every emitted event in order.
class RecordingEventSink final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
  }
  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<nlohmann::json> payloads_of(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (const auto& emitted : events_) {
      if (emitted.event == event) out.push_back(emitted.payload);
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<EmittedEvent> events_;
};

}  // namespace shell::testing
