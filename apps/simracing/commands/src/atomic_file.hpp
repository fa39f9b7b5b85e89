#pragma once

#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace commands {

// Every file the commands write goes through these two: the content goes to a new temporary file
// beside the target, is flushed to disk, and only then takes the target's name, so a reader (or
// the program after a crash) sees the old content or the new one, never a part. A failure leaves
// the target as it was and removes the temporary file; the error is the system's text.

// Creates or replaces `target`.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view content);

// Creates `target`, which must not exist yet: an existing file is never replaced.
std::expected<void, std::string> create_file(const std::filesystem::path& target,
                                             std::string_view content);

namespace detail {
// The halves that differ by system: flushing an open file to disk, and giving the temporary file
// its final name (replacing the target, or failing when it exists).
std::expected<void, std::string> sync_to_disk(std::FILE* file);
std::expected<void, std::string> install(const std::filesystem::path& temporary,
                                         const std::filesystem::path& target, bool replace);
std::string system_error_text(int error);
}  // namespace detail

}  // namespace commands
