#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace logging {

// Reads the level filter from the environment variable DREVANE_LOG (spdlog's "level" or
// "target=level,..." syntax; default info). Call once at program start; loggers made before or
// after follow it.
void init_from_environment();

// The logger of one log target ("telemetry::provider", "app_lib::effects::wheel_slip", ...),
// writing to standard error. Made on first use, shared afterwards.
std::shared_ptr<spdlog::logger> get(std::string_view target);

}  // namespace logging
