#include "atomic_file_steps.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace platform::atomic_file_steps {
namespace {

FileWriteError error_of(FileWriteError::Stage stage, int code) {
  return {stage, code == EEXIST, std::generic_category().message(code)};
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::expected<void, FileWriteError> write_new_file(const std::filesystem::path& path,
                                                   std::string_view bytes) {
  // O_EXCL: a new file, never an existing one or whatever a planted link points to. Mode 0666 as
  // the user's umask trims it, like any file the program writes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(error_of(FileWriteError::Stage::Create, errno));
  int code = write_all(fd, bytes);
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) return std::unexpected(error_of(FileWriteError::Stage::Write, code));
  return {};
}

std::expected<void, FileWriteError> move_into_place(const std::filesystem::path& temporary,
                                                    const std::filesystem::path& target,
                                                    Placing placing) {
  if (placing == Placing::Replace) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      auto error = error_of(FileWriteError::Stage::Write, errno);
      error.exists = false;
      return std::unexpected(error);
    }
    return {};
  }
  // A second name for the complete file, made only when the name is free: the file appears whole
  // at `target` or not at all, and nothing there is replaced.
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    return std::unexpected(error_of(FileWriteError::Stage::Write, errno));
  }
  ::unlink(temporary.c_str());
  return {};
}

}  // namespace platform::atomic_file_steps
