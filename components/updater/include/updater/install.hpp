#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace updater {

// The file of the running program (symbolic links resolved).
std::expected<std::filesystem::path, std::string> running_program();

// Replaces the existing file `target` (links resolved) with `bytes` atomically: writes a new file
// beside it, gives it the target's permission bits, syncs it and renames it over the target.
// On failure the target is untouched and the new file is removed.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> bytes);

}  // namespace updater
