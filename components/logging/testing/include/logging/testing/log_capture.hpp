#pragma once

// Keeps the lines that one or more log targets write while the capture lives, in the order they
// were written, so that tests can look for them. The targets' terminal sinks are silenced
// meanwhile and restored afterwards; a capture may also lower the targets' level (debug lines of
// a target that is filtered at info) for its life.

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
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
  explicit LogCapture(std::string_view target) : LogCapture({target}) {}
  explicit LogCapture(const Target& target) : LogCapture({target.name()}) {}
  // With `level`, each target logs from that level on while the capture lives.
  explicit LogCapture(std::initializer_list<std::string_view> targets,
                      std::optional<spdlog::level::level_enum> level = std::nullopt)
      : sink_(std::make_shared<Sink>()) {
    for (const auto target : targets) {
      Captured captured{logging::get(target), {}, {}};
      for (auto& terminal : captured.logger->sinks()) {
        captured.silenced.emplace_back(terminal, terminal->level());
        terminal->set_level(spdlog::level::off);
      }
      captured.level = captured.logger->level();
      if (level) captured.logger->set_level(*level);
      captured.logger->sinks().push_back(sink_);
      captured_.push_back(std::move(captured));
    }
  }
  ~LogCapture() {
    for (auto& captured : captured_) {
      std::erase(captured.logger->sinks(), sink_);
      captured.logger->set_level(captured.level);
      for (auto& [terminal, level] : captured.silenced) terminal->set_level(level);
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const {
    std::vector<LogLine> out;
    for (auto& entry : sink_->entries()) out.push_back(std::move(entry.line));
    return out;
  }
  // The lines of one of the captured targets.
  std::vector<LogLine> lines_of(std::string_view target) const {
    std::vector<LogLine> out;
    for (auto& entry : sink_->entries()) {
      if (entry.target == target) out.push_back(std::move(entry.line));
    }
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (auto& line : lines()) out.push_back(std::move(line.text));
    return out;
  }
  std::size_t count(std::string_view text) const {
    const auto all = texts();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
  }
  // Position of the first line with exactly this text among all captured lines; -1 when none.
  std::ptrdiff_t index_of(std::string_view text) const {
    const auto all = texts();
    const auto found = std::find(all.begin(), all.end(), text);
    return found == all.end() ? -1 : found - all.begin();
  }
  bool has_line_starting(std::string_view prefix) const {
    const auto all = texts();
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }
  void clear() { sink_->clear(); }

 private:
  struct Entry {
    std::string target;
    LogLine line;
  };

  class Sink final : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::vector<Entry> entries() {
      std::lock_guard lock(mutex_);
      return entries_;
    }
    void clear() {
      std::lock_guard lock(mutex_);
      entries_.clear();
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      entries_.push_back(
          {std::string(message.logger_name.begin(), message.logger_name.end()),
           {message.level, std::string(message.payload.begin(), message.payload.end())}});
    }
    void flush_() override {}

   private:
    std::vector<Entry> entries_;
  };

  struct Captured {
    std::shared_ptr<spdlog::logger> logger;
    std::vector<std::pair<std::shared_ptr<spdlog::sinks::sink>, spdlog::level::level_enum>>
        silenced;
    spdlog::level::level_enum level;
  };

  std::shared_ptr<Sink> sink_;
  std::vector<Captured> captured_;
};

}  // namespace logging::testing
