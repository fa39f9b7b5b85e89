#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace platform {

// The longest name accepted for a file the program names after user input.
inline constexpr std::size_t max_file_name_length = 100;

// Checks a name (a preset title, an effect-set name) before it becomes the stem of a file in one
// of the program's folders: it must stay a single plain file name on every supported system. No
// path separators, no "..", no drive or stream colon, no control characters, no reserved device
// names (CON, NUL, COM1, ...), no trailing dot or space, not empty, at most
// `max_file_name_length` bytes. The error says what is wrong with the name.
std::expected<void, std::string> check_file_name(std::string_view name);

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

}  // namespace platform
