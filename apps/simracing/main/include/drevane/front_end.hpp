#pragma once

#include "shell_gtk/assets.hpp"

namespace drevane {

// The web front end built from apps/simracing/ui, embedded at build time (empty when the build had
// no front end to embed).
shell_gtk::AssetTable front_end_assets();

}  // namespace drevane
