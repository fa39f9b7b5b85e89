#include "platform/real_location.hpp"

#include <deque>
#include <system_error>

namespace platform {
namespace {

using Native = std::filesystem::path::string_type;

// As many links as one resolution follows before it counts as a loop.
constexpr int kMaxLinks = 40;

// Takes the last part off `real`, never its root (the first `root_length` units).
void drop_last_part(Native& real, std::size_t root_length) {
  const auto separator = real.find_last_of(std::filesystem::path::preferred_separator);
  real.resize(separator == Native::npos || separator < root_length ? root_length : separator);
}

}  // namespace

// Each part is looked up by its whole path here: Windows has no lookup relative to a folder
// handle in its documented interface. The location is built in place all the same.
std::optional<std::filesystem::path> real_location(const std::filesystem::path& path) {
  if (!path.is_absolute() || path.native().size() > max_path_length) return std::nullopt;
  Native real = path.root_path().native();
  std::size_t root_length = real.size();
  // How many of the last parts of `real` lie where nothing is: those below are not looked up.
  std::size_t parts_missing = 0;
  const std::filesystem::path relative = path.relative_path();
  std::deque<std::filesystem::path> rest(relative.begin(), relative.end());
  int links = 0;
  while (!rest.empty()) {
    const std::filesystem::path part = std::move(rest.front());
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts_missing > 0) --parts_missing;
      drop_last_part(real, root_length);
      continue;
    }
    if (real.size() > root_length) real += std::filesystem::path::preferred_separator;
    real += part.native();
    if (real.size() > max_path_length) return std::nullopt;
    if (parts_missing > 0) {
      ++parts_missing;
      continue;
    }
    std::error_code error;
    const auto status = std::filesystem::symlink_status(real, error);
    if (status.type() == std::filesystem::file_type::not_found) parts_missing = 1;
    if (!std::filesystem::is_symlink(status)) continue;
    if (++links > kMaxLinks) return std::nullopt;
    const std::filesystem::path target = std::filesystem::read_symlink(real, error);
    if (error) return std::nullopt;
    drop_last_part(real, root_length);
    if (target.is_absolute()) {
      real = target.root_path().native();
      root_length = real.size();
    }
    const std::filesystem::path target_parts = target.relative_path();
    rest.insert(rest.begin(), target_parts.begin(), target_parts.end());
  }
  return std::filesystem::path(std::move(real));
}

}  // namespace platform
