#include "json/writer.hpp"

namespace json {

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
