#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/stale_files.hpp"

namespace platform {

// Why a file could not be written.
struct FileWriteError {
  enum class Stage : std::uint8_t {
    Create,  // no temporary file could be made beside the target
    Write,   // the bytes could not be written, flushed to disk or moved into place
  };
  Stage stage = Stage::Create;
  // create_new_file only: the target was already there (a file, a folder or a link).
  bool exists = false;
  std::string message;  // the system's text
};

// Both write `bytes` to a new temporary file in the target's folder, held for as long as it is
// written (a lock on POSIX, no sharing on Windows), flush it to disk, and only then give it the
// target's name, so that a reader (or the program after a crash) finds the old
// content or the new one, never a part. The temporary file is hidden where the system hides dot
// files and never ends in the target's extension, so that a folder listing by extension does not
// take it for a target. On failure the temporary file is removed and the target is as it was.

// Creates `target` or replaces whatever file it holds.
std::expected<void, FileWriteError> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes);

// Creates `target`, which must not exist yet: anything already there is left alone (a link is not
// followed) and the error says `exists`.
std::expected<void, FileWriteError> create_new_file(const std::filesystem::path& target,
                                                    std::string_view bytes);

// Removes from `folder` the temporary files that writes of the two above left there when their
// process was killed: files of the temporary files' name form that no write holds
// (remove_stale_files). A write going on, in this process or another, keeps its file.
StaleFiles remove_stale_temporary_files(const std::filesystem::path& folder);

}  // namespace platform
