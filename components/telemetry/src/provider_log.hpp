#pragma once

#include <spdlog/spdlog.h>

#include <memory>

namespace telemetry {

// The logger of the target "telemetry::provider".
spdlog::logger& provider_log();

}  // namespace telemetry
