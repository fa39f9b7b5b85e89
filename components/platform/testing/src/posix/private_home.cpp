#include "platform/testing/private_home.hpp"

#include <stdlib.h>

namespace platform::testing {

namespace fs = std::filesystem;

void use_private_home(const fs::path& home) {
  const struct {
    const char* variable;
    fs::path folder;
  } folders[] = {{"XDG_DOCUMENTS_DIR", "Documents"},
                 {"XDG_CONFIG_HOME", ".config"},
                 {"XDG_DATA_HOME", ".local/share"},
                 {"XDG_CACHE_HOME", ".cache"},
                 {"XDG_STATE_HOME", ".local/state"}};
  setenv("HOME", home.c_str(), 1);
  for (const auto& [variable, folder] : folders) {
    fs::create_directories(home / folder);
    setenv(variable, (home / folder).c_str(), 1);
  }
  // A runtime folder is the user's alone. Without one, a sound client (the program's audio host)
  // makes a pulse-XXXXXXXXXXXX folder in the temporary folder and leaves it there.
  const fs::path runtime = home / ".runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

}  // namespace platform::testing
