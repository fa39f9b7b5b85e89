#pragma once

#include <expected>
#include <nlohmann/json.hpp>

#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace json {

// A value read from a text as a generic nlohmann value: integers as 64-bit integers where they
// fit, other numbers as doubles ("number out of range" beyond the double range); a repeated key
// keeps its later value.
std::expected<nlohmann::ordered_json, ReadError> to_generic(const Document& doc,
                                                            const Value& value);

// A generic value (a command argument) as a Value for the record readers; nested at most
// max_depth levels.
std::expected<Value, ReadError> from_generic(const nlohmann::ordered_json& generic);

// Writes a generic value in the writer's style; floats in their shortest text. A non-finite
// float or a binary value cannot be written.
std::expected<void, WriteError> write_generic(Writer& writer,
                                              const nlohmann::ordered_json& generic);

// Reads a generic value as one T; errors carry no position.
template <typename T>
std::expected<T, ReadError> read_generic(const nlohmann::ordered_json& generic) {
  auto value = from_generic(generic);
  if (!value) return std::unexpected(std::move(value.error()));
  T out{};
  if (auto read = read_value(Document::generic(), *value, out); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

}  // namespace json
