#include "handed_paths.hpp"

#include <deque>
#include <system_error>

namespace commands {
namespace {

// As many links as one resolution follows before it counts as a loop (the Linux limit).
constexpr int kMaxLinks = 40;

}  // namespace

std::optional<std::filesystem::path> real_location(const std::filesystem::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  std::filesystem::path real = path.root_path();
  const std::filesystem::path relative = path.relative_path();
  std::deque<std::filesystem::path> rest(relative.begin(), relative.end());
  int links = 0;
  while (!rest.empty()) {
    const std::filesystem::path part = std::move(rest.front());
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      real = real.parent_path();
      continue;
    }
    std::filesystem::path next = real / part;
    std::error_code error;
    // A link is followed even when nothing is where it leads: a missing file is judged by where
    // it would be.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(next, error))) {
      real = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(next, error);
    if (error) return std::nullopt;
    if (target.is_absolute()) real = target.root_path();
    const std::filesystem::path target_parts = target.relative_path();
    rest.insert(rest.begin(), target_parts.begin(), target_parts.end());
  }
  return real;
}

void HandedPaths::add(const std::filesystem::path& path) {
  const auto location = real_location(path);
  if (!location) return;
  std::lock_guard lock(mutex_);
  locations_.insert(*location);
}

bool HandedPaths::contains(const std::filesystem::path& location) const {
  std::lock_guard lock(mutex_);
  return locations_.contains(location);
}

}  // namespace commands
