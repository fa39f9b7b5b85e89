#include "updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace updater {
namespace {

std::string reason(int error) { return std::strerror(error); }

// Writes all of `bytes` to `fd`; the errno of the failure, or 0.
int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::expected<std::filesystem::path, std::string> running_program() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected("the program's file is unknown: " + error.message());
  return path;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> bytes) {
  std::error_code error;
  const auto real = std::filesystem::canonical(target, error);
  if (error) return std::unexpected("cannot replace " + target.string() + ": " + error.message());
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected("cannot replace " + real.string() + ": not a regular file");
  }

  std::string temporary =
      (real.parent_path() / (real.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected("cannot write beside " + real.string() + ": " + reason(errno));
  int failure = write_all(fd, bytes);
  if (failure == 0 && ::fchmod(fd, info.st_mode & 07777) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), real.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected("cannot replace " + real.string() + ": " + reason(failure));
  }
  // Make the rename itself durable; the replacement is in place whether or not this succeeds.
  const int folder = ::open(real.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace updater
