#pragma once

// The steps of platform/atomic_file.hpp that differ by system (src/posix, src/win32).

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/atomic_file.hpp"

namespace platform::atomic_file_steps {

// Creates `path` exclusively and writes `bytes` to it, flushed to disk, then closes it. A failure
// to create is Stage::Create, with `exists` when something is at `path` already; any later failure
// is Stage::Write and leaves the file for the caller to remove.
std::expected<void, FileWriteError> write_new_file(const std::filesystem::path& path,
                                                   std::string_view bytes);

enum class Placing : bool { Replace, CreateNew };

// Gives the complete file `temporary` the name `target` in one step. With CreateNew nothing at
// `target` is ever replaced (the error says `exists`). On success `temporary` is gone; on failure
// it is left for the caller to remove.
std::expected<void, FileWriteError> move_into_place(const std::filesystem::path& temporary,
                                                    const std::filesystem::path& target,
                                                    Placing placing);

}  // namespace platform::atomic_file_steps
