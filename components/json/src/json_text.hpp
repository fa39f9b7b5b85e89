#pragma once

namespace json {

// JSON's four whitespace characters.
inline bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace json
