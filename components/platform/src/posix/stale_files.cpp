#include "platform/stale_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <expected>

namespace platform {
namespace {

std::string reason(int error) { return std::strerror(error); }

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `name` from `folder` (open as `folder_fd`) when it is a regular file that no one holds
// locked: true when removed, false when kept, an error when it could not be looked at or removed.
std::expected<bool, std::string> remove_if_stale(int folder_fd, const std::filesystem::path& folder,
                                                 const char* name, std::string_view what) {
  const auto failed = [&](std::string_view verb) {
    return std::unexpected("cannot " + std::string(verb) + " the stale " + std::string(what) + " " +
                           (folder / name).string() + ": " + reason(errno));
  };
  struct stat seen {};
  if (::fstatat(folder_fd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return failed("look at");
  }
  if (!S_ISREG(seen.st_mode)) return false;
  // Whatever was put under the name since is neither followed nor waited for.
  const int fd =
      ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return false;
    return failed("open");
  }
  const auto removed = [&]() -> std::expected<bool, std::string> {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !same_file(opened, seen)) return false;
    // A write going on holds its file locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return false;
      return failed("lock");
    }
    // Still under that name: not moved into place or replaced meanwhile.
    struct stat named {};
    if (::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(named, opened)) {
      return false;
    }
    if (::unlinkat(folder_fd, name, 0) != 0) {
      if (errno == ENOENT) return false;
      return failed("remove");
    }
    return true;
  }();
  ::close(fd);
  return removed;
}

}  // namespace

bool hold_new_file(int descriptor) {
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && status.st_nlink > 0;
}

StaleFiles remove_stale_files(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& is_stale_name,
                              std::string_view what) {
  StaleFiles stale;
  const auto listing_failed = [&] {
    stale.failures.push_back("cannot look for stale " + std::string(what) + "s in " +
                             folder.string() + ": " + reason(errno));
  };
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0 && errno == ENOENT) return stale;
  DIR* listing = folder_fd < 0 ? nullptr : ::fdopendir(folder_fd);
  if (listing == nullptr) {
    listing_failed();
    if (folder_fd >= 0) ::close(folder_fd);
    return stale;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (is_stale_name(entry->d_name)) {
      const auto removed = remove_if_stale(folder_fd, folder, entry->d_name, what);
      if (!removed) {
        stale.failures.push_back(removed.error());
      } else if (*removed) {
        stale.removed.push_back(folder / entry->d_name);
      }
    }
    errno = 0;
  }
  if (errno != 0) listing_failed();
  ::closedir(listing);  // closes folder_fd too
  return stale;
}

}  // namespace platform
