#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace setup {

// Why a file could not be written: its temporary file could not be made (Create), or the bytes
// could not be written, flushed or moved into place (Write). `exists` marks a create_new_file
// whose target was already there.
struct FileWriteError {
  enum class Stage { Create, Write };
  Stage stage = Stage::Create;
  bool exists = false;
  std::string message;  // the system's text
};

// Whether something is at `path` (an unreadable status counts as nothing).
bool path_exists(const std::filesystem::path& path);

// Both write `bytes` to a temporary file beside `target` and move it into place only once it is
// complete, so that `target` is never seen truncated; on failure the temporary file is removed
// and `target` is as it was.
//
// Replaces whatever `target` holds.
std::expected<void, FileWriteError> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes);
// Never replaces: fails with `exists` when `target` is already there.
std::expected<void, FileWriteError> create_new_file(const std::filesystem::path& target,
                                                    std::string_view bytes);

}  // namespace setup
