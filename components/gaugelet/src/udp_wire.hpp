/*
 * Reads little-endian numbers from wire bytes on any host byte order: it copies the bytes and
 * reverses them on big-endian hosts before the bit cast.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace gaugelet::wire {

// Reads a little-endian number at `offset`; the caller has checked that it lies within `bytes`.
template <typename T>
T read_le(std::span<const std::byte> bytes, std::size_t offset) {
  static_assert(std::is_arithmetic_v<T>);
  std::array<std::byte, sizeof(T)> raw;
  std::memcpy(raw.data(), bytes.data() + offset, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    // Example on a big-endian host: int32 bytes 01 00 00 00 are reversed to 00 00 00 01, which
    // reads as 1.
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
  }
  return std::bit_cast<T>(raw);
}

// Reads N consecutive values of T starting at offset; the caller has checked that offset + N *
// sizeof(T) lies within `bytes`.
template <typename T, std::size_t N>
std::array<T, N> read_le_array(std::span<const std::byte> bytes, std::size_t offset) {
  std::array<T, N> values;
  for (std::size_t i = 0; i < N; ++i) values[i] = read_le<T>(bytes, offset + i * sizeof(T));
  return values;
}

}  // namespace gaugelet::wire
