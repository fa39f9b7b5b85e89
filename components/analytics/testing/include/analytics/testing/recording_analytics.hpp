#pragma once

// Keeps every tracked event and counts the flushes, for tests of code that records usage events.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/analytics.hpp"

namespace analytics::testing {

struct TrackedEvent {
  std::string name;
  Analytics::Properties properties;
  bool operator==(const TrackedEvent&) const = default;
};

class RecordingAnalytics final : public Analytics {
 public:
  void track(std::string_view event, const Properties& properties) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), properties});
    log_.push_back("track " + std::string(event));
  }
  bool flush(std::chrono::milliseconds limit) override {
    std::lock_guard lock(mutex_);
    flush_limits_.push_back(limit);
    log_.push_back("flush");
    return true;
  }

  std::vector<TrackedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Each flush's limit, in call order.
  std::vector<std::chrono::milliseconds> flush_limits() const {
    std::lock_guard lock(mutex_);
    return flush_limits_;
  }
  // "track <name>" and "flush" in call order, to check what came before what.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<TrackedEvent> events_;
  std::vector<std::chrono::milliseconds> flush_limits_;
  std::vector<std::string> log_;
};

}  // namespace analytics::testing
