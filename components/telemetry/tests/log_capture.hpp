#pragma once

// Keeps the lines one logger writes, so that tests can look for them; the logger's own sinks are
// silenced while the capture is in place.

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/log.hpp"

namespace telemetry::test_log {

class LogCapture final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::size_t count(const std::string& text) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), text));
  }
  bool has_line_starting(const std::string& prefix) {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    lines_.emplace_back(message.payload.begin(), message.payload.end());
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

// Starts capturing the lines of the logger named `logger_name`; call it once per logger.
inline std::shared_ptr<LogCapture> capture(const std::string& logger_name) {
  auto sink = std::make_shared<LogCapture>();
  auto logger = logging::get(logger_name);
  for (auto& terminal : logger->sinks()) terminal->set_level(spdlog::level::off);
  logger->sinks().push_back(sink);
  return sink;
}

}  // namespace telemetry::test_log
