#pragma once

#include <filesystem>

namespace setup {

// Whether something is at `path` (an unreadable status counts as nothing).
bool path_exists(const std::filesystem::path& path);

}  // namespace setup
