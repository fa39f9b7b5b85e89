#pragma once

#include <filesystem>

namespace platform::testing {

// Points HOME, the Documents folder (home/Documents), the XDG data, config, cache and state
// folders and the runtime folder of this process, and so of every program it starts, at fresh
// folders under `home`.
// Whatever the program, its web view or a tool writes for the user (the page's local storage,
// caches, settings, the Documents data) then lands there, never in the user's own home. The
// caller removes `home` when its test is done. For the tests that start programs, on Linux only.
void use_private_home(const std::filesystem::path& home);

}  // namespace platform::testing
