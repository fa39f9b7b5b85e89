#include "json/writer.hpp"

namespace json {

void append_string(std::string& out, std::string_view value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void Writer::key(std::string_view name) {
  new_entry();
  append_string(out_, name);
  out_ += style_ == Style::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::string(std::string_view value) {
  before_value();
  append_string(out_, value);
}

void Writer::number(float value) {
  before_value();
  append_float(out_, value);
}

void Writer::number(double value) {
  before_value();
  append_float(out_, value);
}

void Writer::number_text(std::string_view text) {
  before_value();
  out_ += text;
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  ++depth_;
}

void Writer::close(char bracket) {
  --depth_;
  const bool empty = out_.back() == '{' || out_.back() == '[';
  if (!empty && style_ == Style::Pretty) {
    out_ += '\n';
    out_.append(2 * depth_, ' ');
  }
  out_ += bracket;
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
  } else if (depth_ > 0) {
    new_entry();
  }
}

// Separates a member or element from the one before it and, when pretty, starts its line.
// Right after an opening bracket there is nothing to separate.
void Writer::new_entry() {
  const bool first = out_.back() == '{' || out_.back() == '[';
  if (!first) out_ += ',';
  if (style_ == Style::Pretty) {
    out_ += '\n';
    out_.append(2 * depth_, ' ');
  }
}

}  // namespace json
