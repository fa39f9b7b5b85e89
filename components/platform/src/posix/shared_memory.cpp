#include "platform/shared_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "object_name.hpp"

namespace platform {

struct SharedMemory::Impl {
  const std::byte* view = nullptr;
  std::size_t size = 0;

  Impl(const std::byte* v, std::size_t s) : view(v), size(s) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { munmap(const_cast<std::byte*>(view), size); }
};

namespace {

// Closes the descriptor once the page is mapped (or given up); the mapping keeps the object.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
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
  if (status.st_size <= 0) {
    return std::unexpected("shared memory \"" + std::string(name) + "\" is empty");
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* view = mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor.fd, 0);
  if (view == MAP_FAILED) return std::unexpected(failure("cannot map shared memory", name, errno));
  return SharedMemory(std::make_unique<Impl>(static_cast<const std::byte*>(view), size));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SharedMemory::SharedMemory(SharedMemory&&) noexcept = default;
SharedMemory& SharedMemory::operator=(SharedMemory&&) noexcept = default;
SharedMemory::~SharedMemory() = default;

std::span<const std::byte> SharedMemory::bytes() const {
  if (!impl_) return {};
  return {impl_->view, impl_->size};
}

}  // namespace platform
