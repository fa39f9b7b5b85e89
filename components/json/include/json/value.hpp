#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace json {

struct Member;

// One value of a JSON text as it was written: numbers keep their text, objects keep the order of
// their members and repeated keys. `end` is the offset just past the value in its text (0 for a
// value that did not come from a text).
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's content, or a number's text
  std::vector<Value> elements;
  std::vector<Member> members;
  std::size_t end = 0;

  // A number's text has no fraction and no exponent.
  bool is_integer_text() const;
};

struct Member {
  std::string key;
  std::size_t key_end = 0;  // offset just past the key in its text
  Value value;
};

}  // namespace json
