#include "json/quoted.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape both forms share, or empty.
std::string_view common_escape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

void append_json_escaped(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (const auto escape = common_escape(c); !escape.empty()) {
    out += escape;
  } else if (byte == '\b') {
    out += "\\b";
  } else if (byte == '\f') {
    out += "\\f";
  } else if (byte < 0x20) {
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  } else {
    out += c;
  }
}

// One character of a text: a valid UTF-8 sequence and its code point, or a single byte that
// begins none (`code` empty).
struct Character {
  std::size_t length = 1;
  std::optional<std::uint32_t> code;
};

Character character_at(std::string_view value, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  // C0 and C1 would only begin overlong forms; from F5 on, code points past U+10FFFF.
  const std::size_t length = lead < 0xC2   ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || at + length > value.size()) return {};
  std::uint32_t code = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return {};
  return {length, code};
}

// Whether a terminal or a log viewer may take the character for a control or a line break: the
// C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
bool is_control(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

void append_hex(std::string& out, std::uint32_t value) {
  int shift = 28;
  while (shift > 0 && (value >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The debug form of one character, whose bytes are `text`.
void append_debug_character(std::string& out, std::string_view text, const Character& character) {
  if (!character.code) {
    out += "\\x";
    out += kHex[static_cast<unsigned char>(text[0]) >> 4];
    out += kHex[static_cast<unsigned char>(text[0]) & 0xF];
  } else if (const auto escape = common_escape(text[0]); !escape.empty()) {
    out += escape;
  } else if (*character.code == 0) {
    out += "\\0";
  } else if (is_control(*character.code)) {
    out += "\\u{";
    append_hex(out, *character.code);
    out += '}';
  } else {
    out += text;
  }
}

// Calls `each` with the debug form of every character of `value` in turn, until it returns false.
template <typename Each>
void for_each_debug_character(std::string_view value, Each&& each) {
  std::string escaped;
  for (std::size_t at = 0; at < value.size();) {
    const Character character = character_at(value, at);
    escaped.clear();
    append_debug_character(escaped, value.substr(at, character.length), character);
    if (!each(std::string_view(escaped))) return;
    at += character.length;
  }
}

}  // namespace

void append_string(std::string& out, std::string_view value) {
  out += '"';
  for (const char c : value) append_json_escaped(out, c);
  out += '"';
}

std::string debug_quoted(std::string_view value) {
  std::string out = "\"";
  for_each_debug_character(value, [&](std::string_view escaped) {
    out += escaped;
    return true;
  });
  out += '"';
  return out;
}

std::string debug_excerpt(std::string_view value, std::size_t max_bytes) {
  std::string out;
  bool whole = true;
  for_each_debug_character(value, [&](std::string_view escaped) {
    if (out.size() + escaped.size() > max_bytes) return whole = false;
    out += escaped;
    return true;
  });
  if (!whole) out += "... (" + std::to_string(value.size()) + " bytes)";
  return out;
}

std::string error_excerpt(const ReadError& error) {
  return display(ReadError{debug_excerpt(error.message), error.line, error.column});
}

}  // namespace json
