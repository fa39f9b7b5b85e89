/*
 * Creates one spdlog logger per target on demand, each writing to standard error with one pattern,
 * after a one-time read of the level filter from DREVANE_LOG; Target caches the pointer that get
 * returns.
 */
#include "logging/log.hpp"

#include <spdlog/cfg/helpers.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace logging {
namespace {

std::mutex& creation_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::once_flag& env_once() {
  static std::once_flag once;
  return once;
}

void load_levels() {
  // Info first, so an unset or empty variable leaves every target at info.
  spdlog::set_level(spdlog::level::info);
  if (const char* filter = std::getenv("DREVANE_LOG"); filter != nullptr && *filter != '\0') {
    spdlog::cfg::helpers::load_levels(filter);
  }
}

}  // namespace

void init_from_environment() { std::call_once(env_once(), load_levels); }

std::shared_ptr<spdlog::logger> get(std::string_view target) {
  init_from_environment();
  const std::string name(target);
  // The lock makes lookup and creation one step, so two threads asking for a new name cannot both
  // create a logger under it.
  std::lock_guard lock(creation_mutex());
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = spdlog::stderr_color_mt(name);
  logger->set_pattern("[%Y-%m-%dT%H:%M:%S.%e %^%l%$ %n] %v");
  return logger;
}

spdlog::logger& Target::logger() const {
  if (auto* known = logger_.load(std::memory_order_acquire)) return *known;
  // Two threads may both get here; they find the same registered logger.
  auto* found = get(name_).get();
  logger_.store(found, std::memory_order_release);
  return *found;
}

}  // namespace logging
