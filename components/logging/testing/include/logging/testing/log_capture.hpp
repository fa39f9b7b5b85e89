#pragma once

// Keeps the lines one log target writes while the capture lives, so that tests can look for them.
// The target's terminal sinks are silenced meanwhile and restored afterwards.

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logging/log.hpp"

namespace logging::testing {

struct LogLine {
  spdlog::level::level_enum level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

class LogCapture {
 public:
  explicit LogCapture(std::string_view target)
      : logger_(logging::get(target)), sink_(std::make_shared<Sink>()) {
    for (auto& terminal : logger_->sinks()) {
      silenced_.emplace_back(terminal, terminal->level());
      terminal->set_level(spdlog::level::off);
    }
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() {
    std::erase(logger_->sinks(), sink_);
    for (auto& [terminal, level] : silenced_) terminal->set_level(level);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const { return sink_->lines(); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& line : sink_->lines()) out.push_back(std::move(line.text));
    return out;
  }
  std::size_t count(std::string_view text) const {
    const auto all = texts();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
  }
  bool has_line_starting(std::string_view prefix) const {
    const auto all = texts();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }
  void clear() { sink_->clear(); }

 private:
  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<LogLine> lines() {
      std::lock_guard lock(mutex_);
      return lines_;
    }
    void clear() {
      std::lock_guard lock(mutex_);
      lines_.clear();
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      lines_.push_back(
          {message.level, std::string(message.payload.begin(), message.payload.end())});
    }
    void flush_() override {}

   private:
    std::vector<LogLine> lines_;
  };

  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<Sink> sink_;
  std::vector<std::pair<std::shared_ptr<spdlog::sinks::sink>, spdlog::level::level_enum>> silenced_;
};

}  // namespace logging::testing
