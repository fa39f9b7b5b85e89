#pragma once

#include <string>

namespace net {

// The addresses and keys of the program's outside services. Each is compiled in (the CMake cache
// option of the same name as the environment variable, empty by default) and replaced by its
// environment variable when that is set, even to the empty text. Empty means "not configured":
// no update check, usage events only logged. The keys are secrets and the addresses belong to the
// maker: never log any of them.
struct Settings {
  std::string update_url;     // DREVANE_UPDATE_URL: the update manifest
  std::string update_pubkey;  // DREVANE_UPDATE_PUBKEY: minisign public key, base64 text
  std::string analytics_key;  // DREVANE_ANALYTICS_KEY: the usage-event service's app key
  std::string analytics_url;  // DREVANE_ANALYTICS_URL: where usage events are posted
};

// Reads the settings now (environment over compiled-in values).
Settings read_settings();

}  // namespace net
