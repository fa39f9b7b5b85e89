/*
 * Tests for a path without throwing; any status error counts as absent.
 */
#include "path_exists.hpp"

#include <system_error>

namespace setup {

bool path_exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace setup
