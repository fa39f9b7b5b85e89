#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace analytics {

// How long the flush at exit may wait, so that an offline machine does not hang there.
inline constexpr std::chrono::milliseconds kExitFlushLimit{3000};

// Usage events: a name and optional text properties. Implementations are called from any thread
// and never block the caller on the network.
class Analytics {
 public:
  using Properties = std::vector<std::pair<std::string, std::string>>;

  virtual ~Analytics() = default;
  virtual void track(std::string_view event, const Properties& properties) = 0;

  // Sends what is queued and waits until that is done, at most `limit`. True when everything
  // tracked before the call was delivered (or there is nothing to deliver).
  virtual bool flush(std::chrono::milliseconds limit) {
    (void)limit;
    return true;
  }
};

// Writes each event as a debug log line (target "app_lib::analytics") instead of sending it.
class LogAnalytics final : public Analytics {
 public:
  void track(std::string_view event, const Properties& properties) override;
};

}  // namespace analytics
