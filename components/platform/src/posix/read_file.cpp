#include "platform/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

std::unexpected<FileReadError> refusal(std::string message) {
  return std::unexpected(FileReadError{false, std::move(message)});
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, for good if none comes. It
  // changes nothing for the regular files that are read.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return failure(errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return failure(errno);
  if (!S_ISREG(status.st_mode)) return refusal(read_refusal::kNotRegular);
  if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
    return refusal(read_refusal::too_large(max_bytes));
  }
  // The file may grow while it is read: the bound holds for what is read, not only for its size.
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(errno);
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > max_bytes) return refusal(read_refusal::too_large(max_bytes));
  }
}

}  // namespace platform
