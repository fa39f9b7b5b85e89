/*
 * Writes files on POSIX by first filling a temporary file beside the target with mkstemp, write
 * and fsync, then putting it into place. replace_file uses rename, and create_new_file uses a hard
 * link. TemporaryFile owns the temporary name and unlinks it when destroyed, so failures leave no
 * temporary behind. replace_file releases the name after the rename, while create_new_file keeps
 * ownership, so its extra link is removed and only the target remains.
 */
#include "file_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace setup {
namespace {

FileWriteError error_of(FileWriteError::Stage stage, int code) {
  // EEXIST sets `exists`, as link reports when the target name is already taken.
  return {stage, code == EEXIST, std::strerror(code)};
}

// A complete, flushed temporary file beside `target`; removed on destruction unless released.
class TemporaryFile {
 public:
  static std::expected<TemporaryFile, FileWriteError> write(const std::filesystem::path& target,
                                                            std::string_view bytes) {
    // For example, target "/c/a.json" gives "/c/.a.json.tmp-XXXXXX". Staying in the same directory
    // keeps rename and link on one file system.
    const std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp rewrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return std::unexpected(error_of(FileWriteError::Stage::Create, errno));
    TemporaryFile file(std::string(name.data()));
    int code = 0;
    // Short writes advance `done` and EINTR retries; any other error stops the loop.
    for (std::size_t done = 0; done < bytes.size() && code == 0;) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written < 0 && errno != EINTR) code = errno;
      if (written > 0) done += static_cast<std::size_t>(written);
    }
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    // close runs even after an earlier error, so the descriptor is not leaked. Its own error is
    // kept only if none came before.
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) return std::unexpected(error_of(FileWriteError::Stage::Write, code));
    return file;
  }

  // The move leaves the source empty, so only one object unlinks the file.
  TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, std::nullopt)) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (path_) ::unlink(path_->c_str());
  }

  const std::string& path() const { return *path_; }
  // The file now lives on under another name: nothing to remove.
  void release() { path_.reset(); }

 private:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> path_;
};

}  // namespace

std::expected<void, FileWriteError> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes) {
  auto temporary = TemporaryFile::write(target, bytes);
  if (!temporary) return std::unexpected(temporary.error());
  if (::rename(temporary->path().c_str(), target.c_str()) != 0) {
    return std::unexpected(error_of(FileWriteError::Stage::Write, errno));
  }
  temporary->release();
  return {};
}

std::expected<void, FileWriteError> create_new_file(const std::filesystem::path& target,
                                                    std::string_view bytes) {
  auto temporary = TemporaryFile::write(target, bytes);
  if (!temporary) return std::unexpected(temporary.error());
  // A hard link is made only when the name is free: the complete file appears at once, or not.
  if (::link(temporary->path().c_str(), target.c_str()) != 0) {
    return std::unexpected(error_of(FileWriteError::Stage::Write, errno));
  }
  // The temporary is not released: its destructor unlinks the extra name, leaving the target as
  // the only link.
  return {};
}

}  // namespace setup
