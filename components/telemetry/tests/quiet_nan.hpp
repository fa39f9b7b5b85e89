#pragma once

#include <limits>

namespace telemetry {

// What a game sends where it has no number: the converters' tests feed it to every field.
inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();

}  // namespace telemetry
