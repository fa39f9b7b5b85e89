#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace fake_common {

// Builds a game message of a fixed size: numbers go in at their offsets in the host's byte order
// (the fake games run on little-endian hosts, as the games do); untouched bytes stay zero.
class ByteWriter {
 public:
  explicit ByteWriter(std::size_t size) : bytes_(size) {}

  template <typename T>
  void put(std::size_t offset, T value) {
    static_assert(std::is_arithmetic_v<T>);
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
  }
  template <typename T, std::size_t N>
  void put(std::size_t offset, const std::array<T, N>& values) {
    for (std::size_t i = 0; i < N; ++i) put(offset + i * sizeof(T), values[i]);
  }
  std::vector<std::byte> take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace fake_common
