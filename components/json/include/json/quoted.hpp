#pragma once

// A text between double quotes, in the two forms the program writes: as a JSON string, and in the
// debug form its log lines and debug prints use.

#include <string>
#include <string_view>

namespace json {

// Appends `value` as a JSON string: `\"`, `\\`, `\b`, `\f`, `\n`, `\r`, `\t`, and `\u00XX` for the
// other control characters; every other byte as it is.
void append_string(std::string& out, std::string_view value);

// `value` in the debug form: `\"`, `\\`, `\n`, `\r`, `\t`, `\0`, and `\u{X}` (lower-case hex, no
// leading zeros) for the other control characters and DEL; every other byte as it is.
std::string debug_quoted(std::string_view value);

}  // namespace json
