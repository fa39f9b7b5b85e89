#pragma once

// A text between double quotes, in the two forms the program writes: as a JSON string, and in the
// debug form its log lines and debug prints use.

#include <cstddef>
#include <string>
#include <string_view>

#include "json/error.hpp"

namespace json {

// Appends `value` as a JSON string: `\"`, `\\`, `\b`, `\f`, `\n`, `\r`, `\t`, and `\u00XX` for the
// other control characters; every other byte as it is.
void append_string(std::string& out, std::string_view value);

// `value` in the debug form: `\"`, `\\`, `\n`, `\r`, `\t`, `\0`; `\u{X}` (lower-case hex, no
// leading zeros) for the other C0 controls, DEL, the C1 controls (U+0080 to U+009F) and the line
// and paragraph separators (U+2028, U+2029), which some terminals and log viewers act on or break
// lines at; `\xXX` (two lower-case hex digits) for each byte that begins no valid UTF-8 character;
// every other character as it is.
std::string debug_quoted(std::string_view value);

// A text from outside (the page, a file) for a log line: the debug form of `value` without its
// quotes, so that it can never add a line, cut to at most `max_bytes` bytes (never inside an
// escape or a UTF-8 character) and then followed by "... (<length of value> bytes)".
std::string debug_excerpt(std::string_view value, std::size_t max_bytes = 200);

// Why a text from outside did not read, for a log line or an answer: display(error) with its
// message as a debug_excerpt, since the message may quote the text read (a string value of the
// wrong type, the token a syntax error stopped at).
std::string error_excerpt(const ReadError& error);

// The bound of an excerpt of a path or a file name: the longest path Linux opens (PATH_MAX), so
// that a path is cut only where escapes lengthen it past that.
inline constexpr std::size_t path_excerpt_bytes = 4096;

}  // namespace json
