#include "json/quoted.hpp"

#include <string>

namespace json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

enum class Form : bool { Json, Debug };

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

void append_json_escape(std::string& out, unsigned char byte) {
  if (byte == '\b') {
    out += "\\b";
  } else if (byte == '\f') {
    out += "\\f";
  } else if (byte < 0x20) {
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  } else {
    out += static_cast<char>(byte);
  }
}

void append_debug_escape(std::string& out, unsigned char byte) {
  if (byte == '\0') {
    out += "\\0";
  } else if (byte < 0x20 || byte == 0x7F) {
    out += "\\u{";
    if (byte >= 0x10) out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    out += '}';
  } else {
    out += static_cast<char>(byte);
  }
}

void append_escaped(std::string& out, char c, Form form) {
  if (const auto escape = common_escape(c); !escape.empty()) {
    out += escape;
  } else if (form == Form::Json) {
    append_json_escape(out, static_cast<unsigned char>(c));
  } else {
    append_debug_escape(out, static_cast<unsigned char>(c));
  }
}

void append_quoted(std::string& out, std::string_view value, Form form) {
  out += '"';
  for (const char c : value) append_escaped(out, c, form);
  out += '"';
}

// How many bytes the character that begins at `at` takes: a UTF-8 lead byte with the
// continuation bytes that follow it, any other byte alone.
std::size_t character_length(std::string_view value, std::size_t at) {
  const auto lead = static_cast<unsigned char>(value[at]);
  const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  while (length < wanted && at + length < value.size() &&
         (static_cast<unsigned char>(value[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace

void append_string(std::string& out, std::string_view value) {
  append_quoted(out, value, Form::Json);
}

std::string debug_quoted(std::string_view value) {
  std::string out;
  append_quoted(out, value, Form::Debug);
  return out;
}

std::string debug_excerpt(std::string_view value, std::size_t max_bytes) {
  std::string out;
  std::string piece;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t length = character_length(value, at);
    piece.clear();
    for (const char c : value.substr(at, length)) append_escaped(piece, c, Form::Debug);
    if (out.size() + piece.size() > max_bytes) {
      return out + "... (" + std::to_string(value.size()) + " bytes)";
    }
    out += piece;
    at += length;
  }
  return out;
}

}  // namespace json
