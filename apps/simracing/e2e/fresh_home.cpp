/*
 * Creates Documents and the XDG data, config and cache folders under `home`, then points HOME and
 * the XDG variables at them, overwriting any earlier values, and unsets WAYLAND_DISPLAY.
 */
#include "fresh_home.hpp"

#include <stdlib.h>

namespace fs = std::filesystem;

void use_fresh_home(const fs::path& home) {
  for (const auto& made :
       {fs::path("Documents"), fs::path(".config"), fs::path(".local/share"), fs::path(".cache")}) {
    fs::create_directories(home / made);
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
}
