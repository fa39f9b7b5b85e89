#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// A named shared-memory page opened read-only ("Local\NAME" on Windows; the POSIX object "/NAME"
// elsewhere), read by copying. Whoever made the page may shrink it at any time on POSIX, so it is
// read through its descriptor, never through a mapping, where a shrunk page would end the process
// with SIGBUS: a shrunk page is a read error instead. A Windows section never changes its size,
// so there the page is mapped whole and read from the view. Released when the object goes away.
class SharedMemory {
 public:
  // Opens an existing page; an error text when it does not exist, is empty or cannot be opened
  // (or mapped), or when NAME is empty, longer than 200 characters or holds '/', '\\' or NUL.
  static std::expected<SharedMemory, std::string> open(std::string_view name);

  SharedMemory(SharedMemory&&) noexcept;
  SharedMemory& operator=(SharedMemory&&) noexcept;
  ~SharedMemory();

  // The page's size when it was opened, as the system reports it, never assumed: exact on POSIX,
  // in whole memory pages on Windows (the tail past the creator's size reads as zeros there).
  // 0 for a page moved from.
  std::size_t size() const;

  // Copies the page's bytes from `offset` into `into`, as they are now. An error text when the
  // page no longer holds them all (it shrank), when they lie past `size()` on Windows, or when
  // the page was moved from. The game writes while we read: a copy is not one atomic access, and
  // callers check what they copied as they would a copy from a mapping.
  std::expected<void, std::string> read(std::size_t offset, std::span<std::byte> into) const;

 private:
  struct Impl;
  explicit SharedMemory(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
