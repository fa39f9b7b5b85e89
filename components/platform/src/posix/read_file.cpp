#include "platform/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "read_refusal.hpp"

namespace platform {
namespace {

std::unexpected<FileReadError> failure(int code) {
  return std::unexpected(
      FileReadError{code == ENOENT || code == ENOTDIR, std::generic_category().message(code)});
}

}  // namespace

std::expected<RegularFile, FileReadError> open_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, for good if none comes. It
  // changes nothing for a regular file on a disk, and keeps a read from waiting on the few that
  // only look regular (such as some files under /proc).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failure(errno);
  const auto refuse = [fd](std::unexpected<FileReadError> why) {
    ::close(fd);
    return why;
  };
  struct stat status {};
  if (::fstat(fd, &status) != 0) return refuse(failure(errno));
  if (!S_ISREG(status.st_mode)) {
    return refuse(std::unexpected(FileReadError{false, read_refusal::kNotRegular}));
  }
  std::unique_ptr<std::FILE, CloseFile> handle(::fdopen(fd, "rb"));
  if (!handle) return refuse(failure(errno));
  return RegularFile{std::move(handle), static_cast<std::uintmax_t>(status.st_size)};
}

}  // namespace platform
