/*
 * Converts between the order-keeping Value tree and nlohmann::ordered_json, and writes an
 * ordered_json through a Writer. to_generic walks a Value and turns number text into a signed,
 * then an unsigned 64-bit integer when the text is integral and fits, and otherwise into a double
 * from read_value. from_generic builds a Value back, formatting numbers as text and leaving every
 * end and key_end offset at 0. from_generic and write_generic both refuse binary values and
 * non-finite doubles, and from_generic also stops past max_depth nested containers.
 */
#include "json/generic.hpp"

#include <charconv>
#include <cmath>

namespace json {
namespace {

// Succeeds only when from_chars reads the whole text without overflow: "18446744073709551615"
// fails for int64 as out of range and then parses as uint64, while "12x" fails for both because
// ptr stops before 'x'.
template <typename Integer>
bool parse_exact(const std::string& text, Integer& out) {
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(text.data(), last, out);
  return result.ec == std::errc{} && result.ptr == last;
}

// Integral text that fits neither 64-bit type, such as "-9223372036854775809", and any text with a
// fraction or exponent go through read_value as a double; its error, if any, is passed on
// unchanged.
std::expected<nlohmann::ordered_json, ReadError> number_to_generic(const Document& doc,
                                                                   const Value& value) {
  if (value.is_integer_text()) {
    std::int64_t signed_number = 0;
    if (parse_exact(value.text, signed_number)) return nlohmann::ordered_json(signed_number);
    std::uint64_t unsigned_number = 0;
    if (parse_exact(value.text, unsigned_number)) return nlohmann::ordered_json(unsigned_number);
  }
  double number = 0;
  if (auto read = read_value(doc, value, number); !read) return std::unexpected(read.error());
  return nlohmann::ordered_json(number);
}

// depth counts the containers around generic, with the root at 0, so a container at depth
// max_depth or deeper is refused and at most max_depth containers nest.
std::expected<Value, ReadError> from_generic_at(const nlohmann::ordered_json& generic, int depth) {
  using Type = nlohmann::ordered_json::value_t;
  Value value;
  switch (generic.type()) {
    case Type::null:
      return value;
    case Type::boolean:
      value.kind = Value::Kind::Bool;
      value.boolean = generic.get<bool>();
      return value;
    case Type::number_integer:
      value.kind = Value::Kind::Number;
      // Integers become decimal text, so an int64 and a uint64 of equal value give the same Value.
      append_integer(value.text, generic.get<std::int64_t>());
      return value;
    case Type::number_unsigned:
      value.kind = Value::Kind::Number;
      append_integer(value.text, generic.get<std::uint64_t>());
      return value;
    case Type::number_float: {
      const double number = generic.get<double>();
      // An infinite or NaN double has no JSON text, so it is refused here instead of becoming
      // "null" as append_float would write it.
      if (!std::isfinite(number)) return std::unexpected(ReadError{"number out of range"});
      value.kind = Value::Kind::Number;
      append_float(value.text, number);
      return value;
    }
    case Type::string:
      value.kind = Value::Kind::String;
      value.text = generic.get_ref<const std::string&>();
      return value;
    case Type::array:
    case Type::object: {
      if (depth >= max_depth) return std::unexpected(ReadError{"recursion limit exceeded"});
      const bool is_array = generic.type() == Type::array;
      value.kind = is_array ? Value::Kind::Array : Value::Kind::Object;
      // items() also walks arrays, where the key goes unused; object members keep ordered_json's
      // order, and key_end stays 0 because the key has no source text.
      for (const auto& [key, element] : generic.items()) {
        auto converted = from_generic_at(element, depth + 1);
        // The first failure anywhere below is returned as it is, and the partly built container is
        // dropped.
        if (!converted) return converted;
        if (is_array) {
          value.elements.push_back(std::move(*converted));
        } else {
          value.members.push_back(Member{key, 0, std::move(*converted)});
        }
      }
      return value;
    }
    case Type::binary:
    case Type::discarded:
      break;
  }
  // Reached only for binary and discarded values, which have no Value kind.
  return std::unexpected(ReadError{"invalid type: binary data, expected a JSON value"});
}

}  // namespace

// Converts depth-first, copying string contents as they are and stopping at the first number that
// read_value rejects.
std::expected<nlohmann::ordered_json, ReadError> to_generic(const Document& doc,
                                                            const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null:
      return nlohmann::ordered_json(nullptr);
    case Value::Kind::Bool:
      return nlohmann::ordered_json(value.boolean);
    case Value::Kind::Number:
      return number_to_generic(doc, value);
    case Value::Kind::String:
      return nlohmann::ordered_json(value.text);
    case Value::Kind::Array: {
      auto array = nlohmann::ordered_json::array();
      for (const Value& element : value.elements) {
        auto converted = to_generic(doc, element);
        if (!converted) return converted;
        array.push_back(std::move(*converted));
      }
      return array;
    }
    case Value::Kind::Object: {
      auto object = nlohmann::ordered_json::object();
      for (const Member& member : value.members) {
        auto converted = to_generic(doc, member.value);
        if (!converted) return converted;
        // ordered_json keeps one entry per key: for a repeated key the later value replaces the
        // earlier one in the first key's position, so the repeated members that Value keeps
        // collapse into one here.
        object[member.key] = std::move(*converted);
      }
      return object;
    }
  }
  // Reached only when kind holds a value outside its enumerators.
  return nlohmann::ordered_json(nullptr);
}

std::expected<Value, ReadError> from_generic(const nlohmann::ordered_json& generic) {
  return from_generic_at(generic, 0);
}

// Writes depth-first in ordered_json's own member order, giving each member its key before its
// value as Writer requires.
std::expected<void, WriteError> write_generic(Writer& writer,
                                              const nlohmann::ordered_json& generic) {
  using Type = nlohmann::ordered_json::value_t;
  switch (generic.type()) {
    case Type::null:
      writer.null();
      return {};
    case Type::boolean:
      writer.boolean(generic.get<bool>());
      return {};
    case Type::number_integer:
      writer.integer(generic.get<std::int64_t>());
      return {};
    case Type::number_unsigned:
      writer.integer(generic.get<std::uint64_t>());
      return {};
    case Type::number_float: {
      const double number = generic.get<double>();
      if (!std::isfinite(number)) {
        // Writer::number would write "null" for such a value; refusing it keeps a number from
        // quietly turning into null.
        return std::unexpected(WriteError{"a number that is not finite cannot be written"});
      }
      writer.number(number);
      return {};
    }
    case Type::string:
      writer.string(generic.get_ref<const std::string&>());
      return {};
    case Type::array:
      writer.begin_array();
      for (const auto& element : generic) {
        if (auto written = write_generic(writer, element); !written) return written;
      }
      writer.end_array();
      return {};
    case Type::object:
      writer.begin_object();
      for (const auto& [key, element] : generic.items()) {
        writer.key(key);
        if (auto written = write_generic(writer, element); !written) return written;
      }
      writer.end_object();
      return {};
    case Type::binary:
    case Type::discarded:
      break;
  }
  return std::unexpected(WriteError{"binary data cannot be written as JSON"});
}

}  // namespace json
