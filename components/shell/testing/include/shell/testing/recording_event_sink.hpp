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

// Keeps every emitted event in order, with its payload as a value and as the text the page gets.
class RecordingEventSink final : public EventSink {
 public:
  void emit(std::string_view event, const nlohmann::json& payload) override {
    record(event, payload, payload.dump());
  }
  void emit_text(std::string_view event, std::string json_text) override {
    auto payload = nlohmann::json::parse(json_text);
    record(event, std::move(payload), std::move(json_text));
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
  // The payloads' texts: key order and number texts as sent.
  std::vector<std::string> texts_of(std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (events_[i].event == event) out.push_back(texts_[i]);
    }
    return out;
  }

 private:
  void record(std::string_view event, nlohmann::json payload, std::string text) {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), std::move(payload)});
    texts_.push_back(std::move(text));
  }

  mutable std::mutex mutex_;
  std::vector<EmittedEvent> events_;
  std::vector<std::string> texts_;  // one per event
};

}  // namespace shell::testing
