#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/number_text.hpp"
#include "json/quoted.hpp"

namespace json {

enum class Style : std::uint8_t {
  Compact,  // no whitespace at all
  Pretty,   // one member or element per line, two spaces per level, ": " after keys
};

// Appends JSON text to a string; writes nothing but what it is told, allocates nothing beyond the
// string's growth. Callers keep begin/end calls balanced and give a key before each member.
class Writer {
 public:
  explicit Writer(std::string& out, Style style = Style::Compact) : out_(out), style_(style) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);

  void null();
  void boolean(bool value);
  void string(std::string_view value);
  // Shortest round-trip text; "null" when not finite.
  void number(float value);
  void number(double value);
  template <typename Integer>
  requires std::integral<Integer>
  void integer(Integer value) {
    before_value();
    append_integer(out_, value);
  }
  // A number whose JSON text the caller already has.
  void number_text(std::string_view text);

 private:
  void open(char bracket);
  void close(char bracket);
  void before_value();
  void new_entry();

  std::string& out_;
  Style style_;
  std::size_t depth_ = 0;
  bool after_key_ = false;
};

}  // namespace json
