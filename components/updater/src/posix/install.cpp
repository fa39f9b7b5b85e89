#include "updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/stale_files.hpp"

namespace updater {
namespace {

// A StagedFile's name: the target's name, this infix and mkostemp's six letters or digits.
constexpr std::string_view kStagedInfix = ".update-";
constexpr std::size_t kUniqueLength = 6;
// How many new files are made at most when sweeps keep taking them before they are locked.
constexpr int kCreateAttempts = 3;

std::string reason(int error) { return std::strerror(error); }

bool is_staged_name(std::string_view name, std::string_view target_name) {
  if (!name.starts_with(target_name)) return false;
  name.remove_prefix(target_name.size());
  if (!name.starts_with(kStagedInfix)) return false;
  name.remove_prefix(kStagedInfix.size());
  return name.size() == kUniqueLength && std::ranges::all_of(name, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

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
  const std::string pattern =
      (real.parent_path() /
       (real.filename().string() + std::string(kStagedInfix) + std::string(kUniqueLength, 'X')))
          .string();
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string temporary = pattern;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
      return std::unexpected("cannot write beside " + real.string() + ": " + reason(errno));
    }
    if (platform::hold_new_file(fd)) {
      return StagedFile(fd, std::move(temporary), std::move(real), info.st_mode & 07777);
    }
    ::close(fd);  // the sweep that holds it removes it
  }
  return std::unexpected("cannot write beside " + real.string() + ": its new files were taken");
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::exchange(other.path_, {})),
      target_(std::move(other.target_)),
      mode_(other.mode_),
      size_(other.size_) {}

StagedFile::~StagedFile() {
  // Removed before it is unlocked, so that no sweep meanwhile takes it for a stale file.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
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
  // Renamed while still locked, so that no sweep takes it for a stale file meanwhile.
  if (failure == 0 && ::rename(path_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0)
    return std::unexpected("cannot replace " + target_.string() + ": " + reason(failure));
  path_.clear();  // it is the target now
  // Synced already: closing it can no longer lose what was written.
  ::close(std::exchange(fd_, -1));
  // Make the rename itself durable; the replacement is in place whether or not this succeeds.
  const int folder = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

StaleUpdates remove_stale_updates(const std::filesystem::path& target) {
  std::error_code error;
  const auto real = std::filesystem::canonical(target, error);
  if (error) {
    return {
        {},
        {"cannot look for stale update files beside " + target.string() + ": " + error.message()}};
  }
  const std::string target_name = real.filename().string();
  auto stale = platform::remove_stale_files(
      real.parent_path(), [&](std::string_view name) { return is_staged_name(name, target_name); },
      "update file");
  return {std::move(stale.removed), std::move(stale.failures)};
}

}  // namespace updater
