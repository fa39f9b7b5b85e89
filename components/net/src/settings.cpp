/*
 * Builds the service settings from the compiled-in values, taking each environment variable
 * instead whenever it is set, an empty value included.
 */
#include "net/settings.hpp"

#include <cstdlib>

#include "compiled_settings.hpp"

namespace net {
namespace {

// A set but empty variable yields the empty text, which marks that service as not configured.
std::string from_environment(const char* name, const std::string& compiled) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : compiled;
}

}  // namespace

Settings read_settings() {
  const auto& compiled = details::compiled_settings();
  return Settings{
      .update_url = from_environment("DREVANE_UPDATE_URL", compiled.update_url),
      .update_pubkey = from_environment("DREVANE_UPDATE_PUBKEY", compiled.update_pubkey),
      .analytics_key = from_environment("DREVANE_ANALYTICS_KEY", compiled.analytics_key),
      .analytics_url = from_environment("DREVANE_ANALYTICS_URL", compiled.analytics_url),
  };
}

}  // namespace net
