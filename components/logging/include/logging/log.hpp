#pragma once

#include <spdlog/spdlog.h>

#include <atomic>
#include <memory>
#include <string_view>

namespace logging {

// Reads the level filter from the environment variable DREVANE_LOG (spdlog's "level" or
// "target=level,..." syntax; default info). Call once at program start; loggers made before or
// after follow it.
void init_from_environment();

// The logger of one log target ("telemetry::provider", "app_lib::effects::wheel_slip", ...),
// writing to standard error. Made on first use, shared afterwards. Code that logs goes through a
// `Target` of logging/targets.hpp instead, which looks its logger up once.
std::shared_ptr<spdlog::logger> get(std::string_view target);

// One log target of the program. Its logger is looked up on first use and kept: every later use
// is one atomic load. Targets are constant-initialized, so they may be used from any static
// initializer or thread. `name` must outlive the target (a string literal).
class Target {
 public:
  constexpr explicit Target(std::string_view name) : name_(name) {}
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  constexpr std::string_view name() const { return name_; }
  spdlog::logger& logger() const;
  spdlog::logger* operator->() const { return &logger(); }

 private:
  std::string_view name_;
  // The registry keeps every logger for the life of the process, so the plain pointer stays valid.
  mutable std::atomic<spdlog::logger*> logger_{nullptr};
};

}  // namespace logging
