/*
 * Lets a test read what one named log target writes. The constructor adds a 256-entry ring-buffer
 * sink to the logger that logging::get returns. lines() copies the buffered messages out with
 * their levels. The destructor removes that same sink from the logger again.
 */
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log.hpp"

namespace effects::test_support {

struct LogLine {
  spdlog::level::level_enum level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Collects what one log target writes while the capture lives.
class LogCapture {
 public:
  explicit LogCapture(std::string_view target)
      : logger_(logging::get(target)),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)) {
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() { std::erase(logger_->sinks(), sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const {
    std::vector<LogLine> out;
    // The ring buffer keeps only the newest 256 messages, so older lines are missing from a long
    // capture.
    for (const auto& msg : sink_->last_raw()) {
      out.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    return out;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

}  // namespace effects::test_support
