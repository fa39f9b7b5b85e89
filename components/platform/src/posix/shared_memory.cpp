/*
 * Opens a named shared-memory object read-only and reads byte ranges from it by offset, without
 * mapping it. open turns the name into a POSIX object name through object_base_name, opens it,
 * takes its size once from fstat and hands the descriptor to an Impl, which closes it when
 * destroyed. Reads go through pread, so no file position is shared between reads. A moved-from
 * SharedMemory reports size 0 and refuses to read.
 */
#include "platform/shared_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "object_name.hpp"

namespace platform {

struct SharedMemory::Impl {
  std::string name;
  int fd;
  std::size_t size;

  Impl(std::string n, int f, std::size_t s) : name(std::move(n)), fd(f), size(s) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { close(fd); }
};

namespace {

// Closes the descriptor unless the page takes it over.
struct Descriptor {
  // On every early return in open the destructor closes the descriptor; release hands it on to
  // Impl and leaves -1, so it is not closed a second time.
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

std::string failure(std::string_view what, std::string_view name, int error) {
  return std::string(what) + " \"" + std::string(name) + "\": " + std::strerror(error);
}

}  // namespace

std::expected<SharedMemory, std::string> SharedMemory::open(std::string_view name) {
  auto base = object_base_name(name);
  if (!base) return std::unexpected(base.error());
  const std::string object = "/" + *base;

  Descriptor descriptor{shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0)};
  if (descriptor.fd < 0) return std::unexpected(failure("cannot open shared memory", name, errno));

  struct stat status {};
  if (fstat(descriptor.fd, &status) != 0) {
    return std::unexpected(failure("cannot size shared memory", name, errno));
  }
  // An empty object is refused here, so an opened SharedMemory starts with a positive size, and
  // the cast to size_t below never sees a negative value.
  if (status.st_size <= 0) {
    return std::unexpected("shared memory \"" + std::string(name) + "\" is empty");
  }
  return SharedMemory(std::make_unique<Impl>(std::string(name), descriptor.release(),
                                             static_cast<std::size_t>(status.st_size)));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SharedMemory::SharedMemory(SharedMemory&&) noexcept = default;
SharedMemory& SharedMemory::operator=(SharedMemory&&) noexcept = default;
SharedMemory::~SharedMemory() = default;

// This is the size fstat gave at open; the object growing or shrinking later is not seen here.
std::size_t SharedMemory::size() const { return impl_ ? impl_->size : 0; }

std::expected<void, std::string> SharedMemory::read(std::size_t offset,
                                                    std::span<std::byte> into) const {
  if (!impl_) return std::unexpected(std::string("shared memory was moved away"));
  std::size_t done = 0;
  while (done < into.size()) {
    // pread may return fewer bytes than asked, so the loop resumes at done: 10000 bytes may come
    // as 8192 and then 1808.
    const ssize_t got =
        pread(impl_->fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(failure("cannot read shared memory", impl_->name, errno));
    // Zero bytes means the object ended before the span was filled, because it became smaller than
    // the size taken at open.
    if (got == 0) {
      return std::unexpected("shared memory \"" + impl_->name + "\" ends before byte " +
                             std::to_string(offset + into.size()) + ": it shrank");
    }
    done += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace platform
