#pragma once

#include <expected>
#include <string_view>

#include "json/error.hpp"
#include "json/value.hpp"

namespace json {

// Lists and objects may nest this deep; one level more is refused.
inline constexpr int max_depth = 127;

// Reads one whole JSON text strictly: exactly one value, surrounded only by spaces, tabs, line
// feeds and carriage returns; no byte-order mark; at most max_depth levels of nesting.
std::expected<Value, ReadError> parse(std::string_view text);

// The line and column of an offset in a text: line from 1, column = bytes before the offset on
// its line.
ReadError error_at(std::string_view text, std::size_t offset, std::string message);

}  // namespace json
