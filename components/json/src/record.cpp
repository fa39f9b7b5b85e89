/*
 * Converts parsed JSON values into C++ fields and builds read errors that point back into the
 * source text. Each read_value overload checks the value's kind, then its number text or contents.
 * It reports a mismatch through Document, which turns an offset into a line and column only when
 * it holds text. Integers pass through a signed 128-bit intermediate, so one range check covers
 * every width. Floats pass through a double first, to tell overflow from underflow. The
 * write_value overloads feed a Writer, and the detail helpers word the length, type, duplicate and
 * missing-field errors that record reading raises.
 */
#include "json/record.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "json_text.hpp"

namespace json {
namespace {

// Reads an integer text into the widest type; false when it has more digits than 128 bits hold.
template <typename Wide>
bool parse_wide(const std::string& text, Wide& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, out);
  // Success needs the whole text consumed without error, so a leftover character fails as well.
  return result.ec == std::errc{} && result.ptr == last;
}

// Only integer texts are read: a number with a fraction or exponent, such as 80.0 or 8e1, is an
// invalid type even when it is whole, and a whole number out of range is an invalid value. A
// negative text is parsed signed, because from_chars into an unsigned type refuses the minus sign.
// A positive text is parsed unsigned, so large magnitudes still compare correctly against
// Integer's maximum.
template <typename Integer>
ReadResult read_integer(const Document& doc, const Value& value, Integer& out,
                        std::string_view expected) {
  if (value.kind != Value::Kind::Number || !value.is_integer_text()) {
    return std::unexpected(doc.invalid_type(value, expected));
  }
  __int128 wide = 0;
  const bool negative = value.text.front() == '-';
  if (negative) {
    // Example: "-1" for uint8_t gives -1 < 0 and is refused, while "-0" gives 0 and passes as
    // zero.
    if (!parse_wide(value.text, wide) || wide < std::numeric_limits<Integer>::min()) {
      return std::unexpected(doc.invalid_value(value, expected));
    }
  } else {
    unsigned __int128 magnitude = 0;
    // Example: "256" for uint8_t exceeds 255 and becomes an invalid value; "2147483648" does the
    // same for int32_t.
    if (!parse_wide(value.text, magnitude) || magnitude > std::numeric_limits<Integer>::max()) {
      return std::unexpected(doc.invalid_value(value, expected));
    }
    wide = static_cast<__int128>(magnitude);
  }
  // Both branches have already checked the range, so this cast keeps the value.
  out = static_cast<Integer>(wide);
  return {};
}

// The number's value in double precision; false when it lies beyond the double range.
bool number_to_double(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto result = std::from_chars(first, last, out);
  // Any successful conversion is kept; only a failed one goes on to the exponent analysis below.
  if (result.ec == std::errc{}) return true;
  // Out of range: tell an overflow from an underflow by the decimal exponent of the first
  // significant digit.
  long exponent = 0;
  // Reads the exponent after e or E, skipping a plus sign; a minus is kept, since from_chars into
  // long reads it. With no exponent it stays 0.
  if (const auto e = text.find_first_of("eE"); e != std::string::npos) {
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), last, exponent);
  }
  const auto mantissa_end = std::min(text.find_first_of("eE"), text.size());
  // point is the decimal point's position, or the mantissa end when there is none, so digits
  // before it are integer digits.
  const auto point = std::min(text.find('.'), mantissa_end);
  const auto first_significant = text.find_first_of("123456789");
  // A mantissa of zeros only, or a first nonzero digit found inside the exponent, makes the value
  // zero.
  if (first_significant == std::string::npos || first_significant >= mantissa_end) {
    out = 0.0;
  } else {
    // position is the decimal exponent of the first nonzero digit. For "12.5e400", point is 2 and
    // that digit sits at 0, giving 1. For "0.005e-330", it sits at 4 with point 1, giving -3.
    const long position = first_significant < point
                              ? static_cast<long>(point - first_significant) - 1
                              : -static_cast<long>(first_significant - point);
    // A positive total means the magnitude overflowed, so this returns false; otherwise the value
    // underflowed to zero. For "1e-400" the total is 0 + -400.
    if (exponent + position > 0) return false;
    out = 0.0;
  }
  // The sign is applied last, so an underflowing negative text yields -0.0.
  if (text.front() == '-') out = -out;
  return true;
}

}  // namespace

// Errors about a value point just past its last byte.
ReadError Document::error(const Value& value, std::string message) const {
  return error_at(value.end, std::move(message));
}

ReadError Document::error_at(std::size_t offset, std::string message) const {
  // A document built from a generic value has no source text, so the error carries line and column
  // 0.
  if (!is_text_) return ReadError{std::move(message), 0, 0};
  return json::error_at(source_, offset, std::move(message));
}

ReadError Document::trailing_characters_after(const Value& last) const {
  // Reading stops on the first byte of the next value: past blanks, one comma and blanks.
  std::size_t offset = last.end;
  bool comma = false;
  while (offset < source_.size() &&
         (is_whitespace(source_[offset]) || (!comma && source_[offset] == ','))) {
    comma = comma || source_[offset] == ',';
    ++offset;
  }
  // The offset is one past the first byte of the extra value, as other errors point one past.
  // Trace for "[1.5,2,null,[],5]": the last expected element ends at 14, the comma there is
  // skipped, and the scan stops on 5 at 15, giving column 16. A second comma stops the scan on
  // itself.
  return error_at(offset + 1, "trailing characters");
}

ReadError Document::invalid_type(const Value& value, std::string_view expected) const {
  // invalid_type is for a wrong kind of value; invalid_value below is for the right kind with an
  // unacceptable value.
  return error(value, "invalid type: " + describe(value) + ", expected " + std::string(expected));
}

ReadError Document::invalid_value(const Value& value, std::string_view expected) const {
  return error(value, "invalid value: " + describe(value) + ", expected " + std::string(expected));
}

// Words a value for error messages. Numbers show their source text and are called integer or
// floating point by the same test the integer readers use, so 80.0 is floating point.
std::string describe(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return value.boolean ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Number:
      return (value.is_integer_text() ? "integer `" : "floating point `") + value.text + "`";
    case Value::Kind::String: {
      std::string text = "string \"";
      for (const char c : value.text) {
        // Only quotes and backslashes are escaped here; other bytes of the decoded string are kept
        // as they are.
        if (c == '"' || c == '\\') text += '\\';
        text += c;
      }
      return text + "\"";
    }
    case Value::Kind::Array:
      return "sequence";
    case Value::Kind::Object:
      return "map";
  }
  // Reached only for a kind outside the listed enumerators, and it yields an empty description.
  return {};
}

ReadResult read_value(const Document& doc, const Value& value, double& out) {
  // Any number is accepted, integer-shaped or not. Only a value beyond the double range is
  // refused; an underflow reads as a signed zero.
  if (value.kind != Value::Kind::Number) return std::unexpected(doc.invalid_type(value, "f64"));
  if (!number_to_double(value.text, out)) {
    return std::unexpected(doc.error(value, "number out of range"));
  }
  return {};
}

ReadResult read_value(const Document& doc, const Value& value, float& out) {
  if (value.kind != Value::Kind::Number) return std::unexpected(doc.invalid_type(value, "f32"));
  double wide = 0;
  // The double pass screens out texts beyond the double range, refusing them with the same message
  // the f64 reader uses.
  if (!number_to_double(value.text, wide)) {
    return std::unexpected(doc.error(value, "number out of range"));
  }
  // Rounded once, straight from the text; below the float range the double gives the zero.
  float rounded = 0;
  const char* first = value.text.data();
  // Parsing the text straight to float rounds once. Converting the double could round twice and
  // miss, for example, 1.00000005960464477539062500001 rounding up to 1.00000012f.
  const auto result = std::from_chars(first, first + value.text.size(), rounded);
  // from_chars fails here when the text lies outside the float range in either direction; the
  // double is then converted, and the finiteness check decides.
  if (result.ec != std::errc{}) rounded = static_cast<float>(wide);
  // A number beyond single precision would become infinite, which no writer gives back: it is
  // refused here as the writers refuse a float that is not finite.
  if (!std::isfinite(rounded)) {
    return std::unexpected(doc.invalid_value(value, "an f32 within single precision"));
  }
  out = rounded;
  return {};
}

ReadResult read_value(const Document& doc, const Value& value, std::uint8_t& out) {
  return read_integer(doc, value, out, "u8");
}

ReadResult read_value(const Document& doc, const Value& value, std::uint32_t& out) {
  return read_integer(doc, value, out, "u32");
}

ReadResult read_value(const Document& doc, const Value& value, std::int32_t& out) {
  return read_integer(doc, value, out, "i32");
}

// This stays apart from read_integer, whose signed 128-bit intermediate cannot hold the upper half
// of this range. Here parse_wide reads straight into the unsigned result, and a text past the
// maximum fails there as an invalid value.
ReadResult read_value(const Document& doc, const Value& value, unsigned __int128& out) {
  if (value.kind != Value::Kind::Number || !value.is_integer_text()) {
    return std::unexpected(doc.invalid_type(value, "u128"));
  }
  // Digits only: no sign, not even on zero.
  if (value.text.front() == '-' || !parse_wide(value.text, out)) {
    return std::unexpected(doc.invalid_value(value, "u128"));
  }
  return {};
}

ReadResult read_value(const Document& doc, const Value& value, bool& out) {
  if (value.kind != Value::Kind::Bool) return std::unexpected(doc.invalid_type(value, "a boolean"));
  out = value.boolean;
  return {};
}

ReadResult read_value(const Document& doc, const Value& value, std::string& out) {
  if (value.kind != Value::Kind::String)
    return std::unexpected(doc.invalid_type(value, "a string"));
  // The string's decoded text is copied, not its source spelling.
  out = value.text;
  return {};
}

// Null clears the optional. Anything else must be a valid int32, so errors name i32, as the
// 2147483648 row of the record tests shows.
ReadResult read_value(const Document& doc, const Value& value, std::optional<std::int32_t>& out) {
  if (value.kind == Value::Kind::Null) {
    out.reset();
    return {};
  }
  std::int32_t number = 0;
  if (auto read = read_value(doc, value, number); !read) return read;
  out = number;
  return {};
}

void write_value(Writer& w, float value) { w.number(value); }
void write_value(Writer& w, double value) { w.number(value); }
void write_value(Writer& w, bool value) { w.boolean(value); }
void write_value(Writer& w, std::string_view value) { w.string(value); }
// An empty optional is written as null, so a record written through it keeps every key.
void write_value(Writer& w, const std::optional<std::int32_t>& value) {
  if (value) {
    w.integer(*value);
  } else {
    w.null();
  }
}

namespace detail {

// Words a wrong array length for a record read in array form. Too few elements name the expected
// count. Too many are reported, in text, as trailing characters at the first extra element; for a
// generic value, which has no positions, they are an invalid length. That case indexes
// elements[field_count - 1], so count must be at least field_count and field_count positive.
ReadError record_length_error(const Document& doc, const Value& value, std::string_view name,
                              std::size_t field_count) {
  const std::size_t count = value.elements.size();
  if (count < field_count) {
    return doc.error(value, "invalid length " + std::to_string(count) + ", expected struct " +
                                std::string(name) + " with " + std::to_string(field_count) +
                                " elements");
  }
  if (!doc.is_text()) {
    return doc.error(
        value, "invalid length " + std::to_string(count) + ", expected fewer elements in array");
  }
  return doc.trailing_characters_after(value.elements[field_count - 1]);
}

ReadError not_a_record(const Document& doc, const Value& value, std::string_view name) {
  return doc.invalid_type(value, "struct " + std::string(name));
}

// Points at the end of the repeated key, not its value: in {"ratio":1,"level":1,"level":2 the
// second key ends at offset 28.
ReadError duplicate_field(const Document& doc, const Member& member) {
  return doc.error_at(member.key_end, "duplicate field `" + member.key + "`");
}

// Reported at the end of the whole record value, since an absent field has no text of its own.
ReadError missing_field(const Document& doc, const Value& value, std::string_view key) {
  return doc.error(value, "missing field `" + std::string(key) + "`");
}

}  // namespace detail

}  // namespace json
