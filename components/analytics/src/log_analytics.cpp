/*
 * Logs each tracked event at debug level: its name, then its properties as "key: value" pairs
 * joined by ", " inside braces; both parts are passed through `json::debug_excerpt`.
 */
#include "analytics/analytics.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"

namespace analytics {

void LogAnalytics::track(std::string_view event, const Properties& properties) {
  std::string text;
  for (const auto& [key, value] : properties) {
    // The separator goes before every pair but the first, e.g. {a: 1, b: 2}.
    text += text.empty() ? "" : ", ";
    text += key + ": " + value;
  }
  logging::targets::app_lib_analytics->debug("usage event {} {{{}}}", json::debug_excerpt(event),
                                             json::debug_excerpt(text));
}

}  // namespace analytics
