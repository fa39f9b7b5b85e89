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
  // Opens an existing page; an error text when it does not exist, is empty or cannot be mapped,
  // or when NAME is empty, longer than 200 characters or holds '/', '\\' or NUL.
  static std::expected<SharedMemory, std::string> open(std::string_view name);

  SharedMemory(SharedMemory&&) noexcept;
  SharedMemory& operator=(SharedMemory&&) noexcept;
  ~SharedMemory();

  // The whole mapped page; its size is the size of the mapping as the system reports it, never
  // assumed: exact on POSIX, in whole memory pages on Windows (the tail past the creator's size
  // reads as zeros there). Nothing beyond it is mapped.
  std::span<const std::byte> bytes() const;

 private:
  struct Impl;
  explicit SharedMemory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
