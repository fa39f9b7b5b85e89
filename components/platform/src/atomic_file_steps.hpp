#pragma once

// The steps of platform/atomic_file.hpp that differ by system (src/posix, src/win32).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/atomic_file.hpp"

namespace platform::atomic_file_steps {

// Holds a file that write_new_file made for as long as it lives, so that a sweep of stale files
// (remove_stale_files) keeps the file: on POSIX its descriptor, locked; on Windows its handle, open
// with no sharing but for its removal or new name.
class FileHold {
 public:
  explicit FileHold(std::intptr_t handle) : handle_(handle) {}
  FileHold(FileHold&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
  FileHold& operator=(FileHold&&) = delete;
  ~FileHold();

 private:
  std::intptr_t handle_;  // a descriptor or a HANDLE; -1 once moved from
};

// Creates `path` exclusively and writes `bytes` to it, flushed to disk; the file stays held until
// the FileHold goes. A failure to create is Stage::Create, with `exists` when something is at
// `path` already or a sweep of stale files took the new file before it was held (the sweep removes
// it); any later failure is Stage::Write, and the file is removed.
std::expected<FileHold, FileWriteError> write_new_file(const std::filesystem::path& path,
                                                       std::string_view bytes);

enum class Placing : bool { Replace, CreateNew };

// Gives the complete file `temporary` the name `target` in one step. With CreateNew nothing at
// `target` is ever replaced (the error says `exists`). On success `temporary` is gone; on failure
// it is left for the caller to remove.
std::expected<void, FileWriteError> move_into_place(const std::filesystem::path& temporary,
                                                    const std::filesystem::path& target,
                                                    Placing placing);

}  // namespace platform::atomic_file_steps
