#include "recorder_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace telemetry {

std::expected<ReadableFile, std::string> open_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK stays on: it changes nothing for a regular file on a disk, and keeps a read from
  // waiting on the few that only look regular (such as some files under /proc).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::generic_category().message(errno));
  const auto refuse = [fd](std::string why) {
    ::close(fd);
    return std::unexpected(std::move(why));
  };
  struct stat status {};
  if (::fstat(fd, &status) != 0) return refuse(std::generic_category().message(errno));
  if (!S_ISREG(status.st_mode)) return refuse("not a regular file");
  UniqueFile file(::fdopen(fd, "rb"));
  if (!file) return refuse(std::generic_category().message(errno));
  return ReadableFile{std::move(file), static_cast<std::uintmax_t>(status.st_size)};
}

std::expected<UniqueFile, std::error_code> create_exclusively(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  UniqueFile file(::fdopen(fd, "wb"));
  if (!file) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  return file;
}

}  // namespace telemetry
