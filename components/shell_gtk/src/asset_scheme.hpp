#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell_gtk/assets.hpp"

namespace shell_gtk {

// The custom scheme the embedded front end is served under: drevane://localhost/<path>.
inline constexpr const char* kAssetScheme = "drevane";
inline constexpr const char* kAssetOrigin = "drevane://localhost";

// Serves `assets` under kAssetScheme in `context`, each answer with the front end's content
// security policy. The table must outlive the context.
void register_asset_scheme(WebKitWebContext* context, AssetTable assets,
                           const std::string& update_server);

}  // namespace shell_gtk
