#include "updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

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

std::expected<StagedFile, std::string> StagedFile::create(const std::filesystem::path& target) {
  std::error_code error;
  auto real = std::filesystem::canonical(target, error);
  if (error) return std::unexpected("cannot replace " + target.string() + ": " + error.message());
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected("cannot replace " + real.string() + ": not a regular file");
  }
  std::string temporary =
      (real.parent_path() / (real.filename().string() + ".update-XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected("cannot write beside " + real.string() + ": " + reason(errno));
  return StagedFile(fd, std::move(temporary), std::move(real), info.st_mode & 07777);
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::exchange(other.path_, {})),
      target_(std::move(other.target_)),
      mode_(other.mode_),
      size_(other.size_) {}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::expected<void, std::string> StagedFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return std::unexpected("cannot write " + path_.string() + ": closed");
  if (const int failure = write_all(fd_, bytes); failure != 0) {
    return std::unexpected("cannot write " + path_.string() + ": " + reason(failure));
  }
  size_ += bytes.size();
  return {};
}

std::expected<void, std::string> StagedFile::install() {
  if (fd_ < 0) return std::unexpected("cannot replace " + target_.string() + ": closed");
  int failure = 0;
  if (::fchmod(fd_, mode_) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd_) != 0) failure = errno;
  if (::close(std::exchange(fd_, -1)) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(path_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0)
    return std::unexpected("cannot replace " + target_.string() + ": " + reason(failure));
  path_.clear();  // it is the target now
  // Make the rename itself durable; the replacement is in place whether or not this succeeds.
  const int folder = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace updater
