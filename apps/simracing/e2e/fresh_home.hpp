#pragma once

#include <filesystem>

// Points HOME, Documents (home/Documents) and the XDG folders of this process, and so of the
// programs it starts, at fresh folders under `home`.
void use_fresh_home(const std::filesystem::path& home);
