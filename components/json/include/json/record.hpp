#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/value.hpp"

namespace json {

using ReadResult = std::expected<void, ReadError>;

// Where the values being read came from: a text (errors carry its line and column) or a generic
// value such as a command argument (errors carry no position).
class Document {
 public:
  static Document text(std::string_view source) { return Document(source, true); }
  static Document generic() { return Document({}, false); }

  bool is_text() const { return is_text_; }

  // An error located at the end of `value`.
  ReadError error(const Value& value, std::string message) const;
  ReadError error_at(std::size_t offset, std::string message) const;

  // The text of an error about a value of the wrong kind:
  // "invalid type: <what the value is>, expected <expected>".
  ReadError invalid_type(const Value& value, std::string_view expected) const;
  ReadError invalid_value(const Value& value, std::string_view expected) const;

  // "trailing characters" at the value that follows `last` in an array.
  ReadError trailing_characters_after(const Value& last) const;

 private:
  Document(std::string_view source, bool is_text) : source_(source), is_text_(is_text) {}
  std::string_view source_;
  bool is_text_;
};

// How a value is named in errors: "integer `5`", "floating point `80.0`", "string \"x\"",
// "boolean `true`", "null", "sequence", "map".
std::string describe(const Value& value);

// Readers of the field types. Each overload names the expected type in its errors.
ReadResult read_value(const Document& doc, const Value& value, float& out);
ReadResult read_value(const Document& doc, const Value& value, double& out);
ReadResult read_value(const Document& doc, const Value& value, std::uint8_t& out);
ReadResult read_value(const Document& doc, const Value& value, std::uint32_t& out);
ReadResult read_value(const Document& doc, const Value& value, std::int32_t& out);
ReadResult read_value(const Document& doc, const Value& value, unsigned __int128& out);
ReadResult read_value(const Document& doc, const Value& value, bool& out);
ReadResult read_value(const Document& doc, const Value& value, std::string& out);
// null or absent gives no value.
ReadResult read_value(const Document& doc, const Value& value, std::optional<std::int32_t>& out);

template <typename T>
ReadResult read_value(const Document& doc, const Value& value, std::vector<T>& out) {
  if (value.kind != Value::Kind::Array)
    return std::unexpected(doc.invalid_type(value, "a sequence"));
  std::vector<T> elements(value.elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (auto read = read_value(doc, value.elements[i], elements[i]); !read) return read;
  }
  out = std::move(elements);
  return {};
}

// One field of a record: its key, whether the object form must hold it, and how to read it
// into its target.
struct Field {
  std::string_view name;
  bool required = true;
  void* target = nullptr;
  ReadResult (*read)(const Document&, const Value&, void*) = nullptr;
};

template <typename T>
Field field(std::string_view name, T& target) {
  return Field{name, true, &target, [](const Document& doc, const Value& value, void* t) {
                 return read_value(doc, value, *static_cast<T*>(t));
               }};
}

// A field the object form may leave out; its target keeps its value then.
template <typename T>
Field optional_field(std::string_view name, T& target) {
  Field f = field(name, target);
  f.required = false;
  return f;
}

// Reads a record named `description` ("struct CarState") from an object (any key order, unknown
// keys skipped, each key at most once, required keys present) or from an array of exactly its
// fields in declared order.
ReadResult read_record(const Document& doc, const Value& value, std::string_view description,
                       std::span<const Field> fields);

// Reads a whole text as one T.
template <typename T>
std::expected<T, ReadError> read_text(std::string_view text) {
  auto value = parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  T out{};
  if (auto read = read_value(Document::text(text), *value, out); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

}  // namespace json
