#include "platform/shared_memory.hpp"

#include <windows.h>

#include <cstring>
#include <utility>

#include "object_name.hpp"
#include "wide_name.hpp"

namespace platform {

struct SharedMemory::Impl {
  HANDLE mapping;
  const std::byte* view;
  std::size_t size;

  Impl(HANDLE m, const std::byte* v, std::size_t s) : mapping(m), view(v), size(s) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    UnmapViewOfFile(view);
    CloseHandle(mapping);
  }
};

namespace {

struct MappingHandle {
  HANDLE handle;
  ~MappingHandle() {
    if (handle) CloseHandle(handle);
  }
  HANDLE release() { return std::exchange(handle, nullptr); }
};

// The readable size of a view: the section rounded up to whole memory pages, which is all that
// Windows tells a reader about a page made by someone else.
std::size_t view_size(const void* view) {
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(view, &region, sizeof region) == 0) return 0;
  return region.RegionSize;
}

std::string failure(std::string_view what, std::string_view name) {
  return std::string(what) + " \"" + std::string(name) + "\": " + system_error_text(GetLastError());
}

}  // namespace

std::expected<SharedMemory, std::string> SharedMemory::open(std::string_view name) {
  auto base = object_base_name(name);
  if (!base) return std::unexpected(base.error());
  MappingHandle mapping{OpenFileMappingW(FILE_MAP_READ, FALSE, local_object_name(*base).c_str())};
  if (!mapping.handle) return std::unexpected(failure("cannot open shared memory", name));
  const void* view = MapViewOfFile(mapping.handle, FILE_MAP_READ, 0, 0, 0);
  if (!view) return std::unexpected(failure("cannot map shared memory", name));
  const std::size_t size = view_size(view);
  if (size == 0) {
    UnmapViewOfFile(view);
    return std::unexpected("shared memory \"" + std::string(name) + "\" is empty");
  }
  return SharedMemory(
      std::make_unique<Impl>(mapping.release(), static_cast<const std::byte*>(view), size));
}

SharedMemory::SharedMemory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SharedMemory::SharedMemory(SharedMemory&&) noexcept = default;
SharedMemory& SharedMemory::operator=(SharedMemory&&) noexcept = default;
SharedMemory::~SharedMemory() = default;

std::size_t SharedMemory::size() const { return impl_ ? impl_->size : 0; }

// A section keeps its size while any view of it lives, so the view stays readable: only the
// bounds are checked.
std::expected<void, std::string> SharedMemory::read(std::size_t offset,
                                                    std::span<std::byte> into) const {
  if (!impl_) return std::unexpected(std::string("shared memory was moved away"));
  if (offset > impl_->size || into.size() > impl_->size - offset) {
    return std::unexpected("shared memory ends before byte " +
                           std::to_string(offset + into.size()));
  }
  std::memcpy(into.data(), impl_->view + offset, into.size());
  return {};
}

}  // namespace platform
