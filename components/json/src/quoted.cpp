#include "json/quoted.hpp"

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

void append_quoted(std::string& out, std::string_view value, Form form) {
  out += '"';
  for (const char c : value) {
    if (const auto escape = common_escape(c); !escape.empty()) {
      out += escape;
    } else if (form == Form::Json) {
      append_json_escape(out, static_cast<unsigned char>(c));
    } else {
      append_debug_escape(out, static_cast<unsigned char>(c));
    }
  }
  out += '"';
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

}  // namespace json
