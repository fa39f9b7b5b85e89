#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace telemetry {

// The logger of the target "telemetry::provider".
spdlog::logger& provider_log();

}  // namespace telemetry
