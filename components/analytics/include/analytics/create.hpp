#pragma once

#include <memory>
#include <string>

#include "analytics/analytics.hpp"

namespace analytics {

// The program's usage-event client: a `Client` sending to `address` with `app_key` when both are
// configured, else the `LogAnalytics` stand-in (events only logged at debug level).
std::shared_ptr<Analytics> create(std::string app_key, std::string address);

}  // namespace analytics
