#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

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

// Writers of the field types, in the writer's style; floats in their shortest round-trip text,
// null when not finite.
void write_value(Writer& w, float value);
void write_value(Writer& w, double value);
void write_value(Writer& w, bool value);
void write_value(Writer& w, std::string_view value);
void write_value(Writer& w, const std::optional<std::int32_t>& value);  // null when absent
template <typename Integer>
requires std::integral<Integer> &&
    (!std::same_as<Integer, bool>)void write_value(Writer& w, Integer value) {
  w.integer(value);
}
template <typename T>
void write_value(Writer& w, const std::vector<T>& values) {
  w.begin_array();
  for (const T& value : values) write_value(w, value);
  w.end_array();
}

// How a field is held in JSON when it is not held as its member's own type: a codec has
//   static ReadResult read(const Document&, const Value&, Member&);
//   static void write(Writer&, const Member&);
// `AsItself` reads and writes the member through read_value and write_value.
struct AsItself {};

// One field of a record: its key, the member it stands for, whether the object form must hold
// it (an optional field keeps the member's value when absent) and how it is held in JSON.
template <typename Record, typename Member, typename Codec = AsItself>
struct Field {
  using RecordType = Record;
  using MemberType = Member;
  std::string_view key;
  Member Record::*member;
  bool required = true;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member) {
  return {key, member, true};
}
template <typename Record, typename Member>
constexpr Field<Record, Member> optional_field(std::string_view key, Member Record::*member) {
  return {key, member, false};
}
template <typename Codec, typename Record, typename Member>
constexpr Field<Record, Member, Codec> field_as(std::string_view key, Member Record::*member,
                                                bool required = true) {
  return {key, member, required};
}

// A record described once: its name ("CarState", which errors show as "struct CarState") and its
// fields in declared order. The same table drives the strict reader, the writer and the debug
// text of the record.
template <typename... Fields>
struct RecordTable {
  std::string_view name;
  std::tuple<Fields...> fields;
};
template <typename... Fields>
constexpr RecordTable<Fields...> record(std::string_view name, Fields... fields) {
  return {name, {fields...}};
}

// A type is a described record when `record_fields(std::type_identity<T>{})` (found by
// argument-dependent lookup, in the type's own namespace) gives its table.
template <typename T>
concept DescribedRecord = requires {
  record_fields(std::type_identity<T>{});
};

template <typename T>
constexpr auto fields_of() {
  return record_fields(std::type_identity<T>{});
}

namespace detail {

template <typename Record, typename Member, typename Codec>
ReadResult read_field(const Document& doc, const Value& value, Record& out,
                      const Field<Record, Member, Codec>& field) {
  if constexpr (std::same_as<Codec, AsItself>) {
    return read_value(doc, value, out.*field.member);
  } else {
    return Codec::read(doc, value, out.*field.member);
  }
}

template <typename Record, typename Member, typename Codec>
void write_field(Writer& w, const Record& record, const Field<Record, Member, Codec>& field) {
  if constexpr (std::same_as<Codec, AsItself>) {
    write_value(w, record.*field.member);
  } else {
    Codec::write(w, record.*field.member);
  }
}

// The errors of reading a record, out of line.
ReadError record_length_error(const Document& doc, const Value& value, std::string_view name,
                              std::size_t field_count);
ReadError not_a_record(const Document& doc, const Value& value, std::string_view name);
ReadError duplicate_field(const Document& doc, const Member& member);
ReadError missing_field(const Document& doc, const Value& value, std::string_view key);

}  // namespace detail

// Reads a described record from an object (any key order, unknown keys skipped, each key at
// most once, required keys present) or from an array of exactly its fields in declared order.
template <DescribedRecord Record>
ReadResult read_value(const Document& doc, const Value& value, Record& out) {
  static constexpr auto table = fields_of<Record>();
  constexpr std::size_t count = std::tuple_size_v<decltype(table.fields)>;
  static_assert(count <= 64);
  const auto read_at = [&](std::size_t index, const Value& field_value) {
    ReadResult result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((index == I
                  ? (result = detail::read_field(doc, field_value, out, std::get<I>(table.fields)),
                     true)
                  : false) ||
             ...);
    }
    (std::make_index_sequence<count>{});
    return result;
  };
  if (value.kind == Value::Kind::Array) {
    const std::size_t given = value.elements.size();
    for (std::size_t i = 0; i < count && i < given; ++i) {
      if (auto read = read_at(i, value.elements[i]); !read) return read;
    }
    if (given != count)
      return std::unexpected(detail::record_length_error(doc, value, table.name, count));
    return {};
  }
  if (value.kind != Value::Kind::Object) {
    return std::unexpected(detail::not_a_record(doc, value, table.name));
  }
  std::uint64_t seen = 0;  // bit i: field i was given
  for (const Member& member : value.members) {
    std::size_t index = count;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((std::get<I>(table.fields).key == member.key ? (index = I, true) : false) || ...);
    }
    (std::make_index_sequence<count>{});
    if (index == count) continue;
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen & bit) return std::unexpected(detail::duplicate_field(doc, member));
    seen |= bit;
    if (auto read = read_at(index, member.value); !read) return read;
  }
  std::optional<std::string_view> missing;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)(((!(seen & (std::uint64_t{1} << I)) && std::get<I>(table.fields).required)
                ? (missing = std::get<I>(table.fields).key, true)
                : false) ||
           ...);
  }
  (std::make_index_sequence<count>{});
  if (missing) return std::unexpected(detail::missing_field(doc, value, *missing));
  return {};
}

// Writes a described record as an object, every key present, in declared order.
template <DescribedRecord Record>
void write_value(Writer& w, const Record& record) {
  static constexpr auto table = fields_of<Record>();
  w.begin_object();
  std::apply(
      [&](const auto&... field) {
        ((w.key(field.key), detail::write_field(w, record, field)), ...);
      },
      table.fields);
  w.end_object();
}

// Calls visit(key, member value) for each field of a described record, in declared order.
template <DescribedRecord Record, typename Visit>
void for_each_field(const Record& record, Visit&& visit) {
  static constexpr auto table = fields_of<Record>();
  std::apply([&](const auto&... field) { (visit(field.key, record.*field.member), ...); },
             table.fields);
}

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
