#pragma once

#include "logging/targets.hpp"

namespace telemetry {

// The provider's game check and read loop log under "telemetry::provider".
inline logging::Target& provider_log = logging::targets::telemetry_provider;

}  // namespace telemetry
