/*
 * Reads typed values of named variables out of one frame's data. Each reader looks the name up in
 * the frame's variable table, accepts only the variable types it lists, checks that the variable's
 * whole element array fits in frame.data, and copies out the first element. A missing table, an
 * unknown name, a type it does not accept, or an out-of-range layout all give nullopt.
 */
#include "gaugelet/iracing_frame.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <span>

namespace gaugelet {
namespace {

// The bytes of the variable's first element, when the variable is one of `accepted` and all its
// elements lie within the frame's data.
std::optional<std::span<const std::byte>> first_element(const IRacingFrame& frame,
                                                        std::string_view name,
                                                        std::initializer_list<VarType> accepted) {
  if (!frame.vars) return std::nullopt;
  const auto found = frame.vars->find(name);
  if (found == frame.vars->end()) return std::nullopt;
  const VarHeader& var = found->second;
  if (std::ranges::find(accepted, var.var_type) == accepted.end()) return std::nullopt;
  // Negative offsets and non-positive counts are turned away here, before the casts below, where
  // they would wrap to huge unsigned values.
  if (var.count <= 0 || var.offset < 0) return std::nullopt;
  const std::uint64_t element = var_type_size(var.var_type);
  // The check covers every element, not just the first. Example: offset 100, count 4, Float of 4
  // bytes gives end 116, so data must hold at least 116 bytes. The 64-bit arithmetic keeps count
  // times element from overflowing.
  const std::uint64_t end =
      static_cast<std::uint64_t>(var.offset) + static_cast<std::uint64_t>(var.count) * element;
  if (end > frame.data.size()) return std::nullopt;
  // Only the first element's bytes are returned, even when the variable is an array.
  return std::span<const std::byte>(frame.data)
      .subspan(static_cast<std::size_t>(var.offset), static_cast<std::size_t>(element));
}

template <typename T>
T load(std::span<const std::byte> bytes) {
  static_assert(std::endian::native == std::endian::little, "the page is little-endian");
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

std::optional<float> read_var_f32(const IRacingFrame& frame, std::string_view name) {
  return first_element(frame, name, {VarType::Float}).transform(load<float>);
}

std::optional<double> read_var_f64(const IRacingFrame& frame, std::string_view name) {
  const auto bytes = first_element(frame, name, {VarType::Float, VarType::Double});
  if (!bytes) return std::nullopt;
  // A Float variable yields 4 bytes and is widened to double; an 8-byte span is read as a Double.
  if (bytes->size() == sizeof(float)) return static_cast<double>(load<float>(*bytes));
  return load<double>(*bytes);
}

std::optional<std::int32_t> read_var_i32(const IRacingFrame& frame, std::string_view name) {
  return first_element(frame, name, {VarType::Int}).transform(load<std::int32_t>);
}

std::optional<std::uint32_t> read_var_bitfield(const IRacingFrame& frame, std::string_view name) {
  return first_element(frame, name, {VarType::BitField}).transform(load<std::uint32_t>);
}

std::optional<std::uint8_t> read_var_char(const IRacingFrame& frame, std::string_view name) {
  return first_element(frame, name, {VarType::Char}).transform(load<std::uint8_t>);
}

std::optional<bool> read_var_bool(const IRacingFrame& frame, std::string_view name) {
  // Both accepted types are one byte wide; any nonzero byte reads as true.
  return first_element(frame, name, {VarType::Char, VarType::Bool})
      .transform([](std::span<const std::byte> bytes) { return bytes[0] != std::byte{0}; });
}

}  // namespace gaugelet
