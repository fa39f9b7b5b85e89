/*
 * Resolves each handed path to its real location before taking the lock, drops paths that do not
 * resolve, and answers contains by exact match on real locations.
 */
#include "handed_paths.hpp"

#include "platform/real_location.hpp"

namespace commands {

void HandedPaths::add(const std::filesystem::path& path) {
  const auto location = platform::real_location(path);
  if (!location) return;
  std::lock_guard lock(mutex_);
  locations_.insert(*location);
}

bool HandedPaths::contains(const std::filesystem::path& location) const {
  std::lock_guard lock(mutex_);
  return locations_.contains(location);
}

}  // namespace commands
