#pragma once

#include "net/settings.hpp"

namespace net::details {

// The values the build was configured with (generated from compiled_settings.cpp.in).
const Settings& compiled_settings();

}  // namespace net::details
