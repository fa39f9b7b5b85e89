/*
 * Picks the usage-event implementation: an empty key or an empty address yields the log-only
 * `LogAnalytics`, otherwise a `Client` with the default batch size, interval, queue bound and
 * network limits.
 */
#include "analytics/create.hpp"

#include "analytics/client.hpp"

namespace analytics {

std::shared_ptr<Analytics> create(std::string app_key, std::string address) {
  if (app_key.empty() || address.empty()) return std::make_shared<LogAnalytics>();
  return std::make_shared<Client>(
      ClientConfig{.app_key = std::move(app_key), .address = std::move(address)});
}

}  // namespace analytics
