#include "platform/real_location.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// As many links as one resolution follows before it counts as a loop (the Linux limit).
constexpr int kMaxLinks = 40;

// A folder held open to look names up in, never to read.
class Folder {
 public:
  Folder() : fd_(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Enters `name` of this folder, a folder and no link: false, staying, when it cannot.
  bool enter(const char* name) {
    const int entered = ::openat(fd_, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (entered < 0) return false;
    ::close(std::exchange(fd_, entered));
    return true;
  }
  void enter_root() {
    if (const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); root >= 0) {
      ::close(std::exchange(fd_, root));
    }
  }

 private:
  int fd_;
};

// The parts of `text` between slashes, empty ones and "." left out.
void push_parts_front(std::deque<std::string>& rest, std::string_view text) {
  std::deque<std::string> parts;
  while (!text.empty()) {
    const auto slash = text.find('/');
    const std::string_view part = text.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  rest.insert(rest.begin(), std::make_move_iterator(parts.begin()),
              std::make_move_iterator(parts.end()));
}

void drop_last_part(std::string& real) {
  const auto slash = real.find_last_of('/');
  real.resize(slash == 0 ? 1 : slash);
}

}  // namespace

std::optional<std::filesystem::path> real_location(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (!text.starts_with('/') || text.size() > max_path_length) return std::nullopt;
  Folder folder;
  if (folder.fd() < 0) return std::nullopt;
  std::string real = "/";
  // How many of the last parts of `real` the walk did not enter: below nothing, or below what is
  // no folder, nothing can be, so they are taken as written.
  std::size_t parts_not_entered = 0;
  std::deque<std::string> rest;
  push_parts_front(rest, text);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == "..") {
      // `real` holds no link: its parent is the folder's own.
      if (parts_not_entered > 0) {
        --parts_not_entered;
      } else if (real != "/" && !folder.enter("..")) {
        return std::nullopt;
      }
      drop_last_part(real);
      continue;
    }
    if (parts_not_entered == 0) {
      struct stat status {};
      if (::fstatat(folder.fd(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(status.st_mode)) {
        // A link is followed even when nothing is where it leads: a missing file is judged by
        // where it would be.
        if (++links > kMaxLinks) return std::nullopt;
        // Sized by the system's bound, not by the link's stated size: some (those under /proc)
        // state none.
        std::string target(PATH_MAX, '\0');
        const auto length = ::readlinkat(folder.fd(), part.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
          real.assign(1, '/');
          folder.enter_root();
        }
        push_parts_front(rest, target);
        continue;
      }
      if (!folder.enter(part.c_str())) parts_not_entered = 1;
    } else {
      ++parts_not_entered;
    }
    if (real.size() > 1) real += '/';
    real += part;
    // No location longer than the system takes can be opened, whatever it resolves to.
    if (real.size() > max_path_length) return std::nullopt;
  }
  return std::filesystem::path(std::move(real));
}

}  // namespace platform
