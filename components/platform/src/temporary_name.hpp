#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// The longest file name, in the units of the system's names (bytes on POSIX, UTF-16 units on
// Windows), that the file systems the program writes to all take.
inline constexpr std::size_t max_name_units = 255;

// ".NAME.tmp-SUFFIX" beside `target`, where NAME is the target's file name cut, never inside a
// character, as far as it takes to keep the whole name within `max_name_units`: a temporary
// name fits wherever the target's name fits. It is hidden where the system hides dot files and
// never ends in the target's extension.
std::filesystem::path temporary_beside(const std::filesystem::path& target, std::uint64_t suffix);

// Whether `name` is of the form temporary_beside gives: a dot, then anything, then ".tmp-" and
// the decimal digits of a 64-bit number.
bool is_temporary_name(std::string_view name);

}  // namespace platform
