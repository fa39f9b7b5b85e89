#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace analytics {

// Usage events: a name and optional text properties. Implementations are called from any thread
// and never block the caller on the network.
class Analytics {
 public:
  using Properties = std::vector<std::pair<std::string, std::string>>;

  virtual ~Analytics() = default;
  virtual void track(std::string_view event, const Properties& properties) = 0;
};

// Writes each event as a debug log line (target "app_lib::analytics") instead of sending it.
class LogAnalytics final : public Analytics {
 public:
  void track(std::string_view event, const Properties& properties) override;
};

}  // namespace analytics
