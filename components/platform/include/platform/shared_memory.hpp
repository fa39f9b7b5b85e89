#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// A named shared-memory page opened read-only and mapped whole ("Local\NAME" on Windows; the
// POSIX object "/NAME" elsewhere). The mapping is released when the object goes away.
class SharedMemory {
 public:
  // Opens an existing page; an error text when it does not exist or cannot be mapped.
  static std::expected<SharedMemory, std::string> open(std::string_view name);

  SharedMemory(SharedMemory&&) noexcept;
  SharedMemory& operator=(SharedMemory&&) noexcept;
  ~SharedMemory();

  // The whole mapped page; its size is the size of the mapping, never assumed.
  std::span<const std::byte> bytes() const;

 private:
  struct Impl;
  explicit SharedMemory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
