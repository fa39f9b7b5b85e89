#include "atomic_file_steps.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/stale_files.hpp"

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

// Whether a failed link or exclusive rename means only that the file system cannot do it (FAT and
// exFAT have no hard links; some file systems take no rename flags).
bool unsupported(int code) {
  return code == EPERM || code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EOPNOTSUPP;
}

// Copies the complete file `from` into `to`, created exclusively and flushed to disk, and removes
// `from`. Only for file systems that can neither link nor rename without replacing: a reader may
// see `to` before it is complete, but nothing there is ever replaced, and a failed copy takes its
// partial file away again.
int copy_into_new(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const int code = errno;
    ::close(in);
    return code;
  }
  int code = 0;
  char buffer[16384];
  while (code == 0) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) code = errno;
    if (got <= 0) break;
    code = write_all(out, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  if (code == 0 && ::fsync(out) != 0) code = errno;
  if (::close(out) != 0 && code == 0) code = errno;
  ::close(in);
  if (code != 0) {
    ::unlink(to.c_str());
    return code;
  }
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

FileHold::~FileHold() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::expected<FileHold, FileWriteError> write_new_file(const std::filesystem::path& path,
                                                       std::string_view bytes) {
  // O_EXCL: a new file, never an existing one or whatever a planted link points to. Mode 0666 as
  // the user's umask trims it, like any file the program writes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(error_of(FileWriteError::Stage::Create, errno));
  FileHold hold(fd);
  if (!hold_new_file(fd)) {
    // The sweep that holds it removes it.
    return std::unexpected(error_of(FileWriteError::Stage::Create, EEXIST));
  }
  int code = write_all(fd, bytes);
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (code != 0) {
    ::unlink(path.c_str());  // while it is still held
    return std::unexpected(error_of(FileWriteError::Stage::Write, code));
  }
  return hold;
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
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return {};
  }
  int code = errno;
  // Without hard links, a rename that fails when the name is taken does the same.
  if (unsupported(code)) {
    code = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
    if (unsupported(code)) code = copy_into_new(temporary, target);
  }
  if (code != 0) return std::unexpected(error_of(FileWriteError::Stage::Write, code));
  return {};
}

}  // namespace platform::atomic_file_steps
