/*
 * Tests decode_cp1252, which turns single-byte code-page text into UTF-8, stopping at the first
 * zero byte or after max_len bytes, whichever comes first.
 */
#include "gaugelet/iracing_cp1252.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gaugelet {
namespace {

std::vector<std::byte> bytes_of(std::initializer_list<unsigned char> values) {
  std::vector<std::byte> bytes;
  for (unsigned char v : values) bytes.push_back(std::byte{v});
  return bytes;
}

struct Cp1252Case {
  std::vector<std::byte> input;
  std::size_t max_len;
  std::string expected;
};

TEST(IRacingCp1252, DecodesTheCodePageAndStopsAtNulOrLimit) {
  // Besides ASCII and bytes expected as their own code points, five bytes are each expected to
  // become a space; a limit of 2 cuts four bytes to two, and empty input gives empty text.
  const std::vector<Cp1252Case> cases = {
      {bytes_of({'S', 'p', 'e', 'e', 'd'}), 32, "Speed"},
      {bytes_of({0x80}), 32, "\u20AC"},
      {bytes_of({0x81, 0x8D, 0x8F, 0x90, 0x9D}), 32, "     "},
      {bytes_of({0x8A, 0x99, 0x9F}), 32, "\u0160\u2122\u0178"},
      {bytes_of({0xA0, 0xE9, 0xFF}), 32, "\u00A0\u00E9\u00FF"},
      {bytes_of({'a', 'b', 0x00, 'c'}), 32, "ab"},
      {bytes_of({'a', 'b', 'c', 'd'}), 2, "ab"},
      {bytes_of({}), 32, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_cp1252(c.input, c.max_len), c.expected) << "expected " << c.expected;
  }
}

}  // namespace
}  // namespace gaugelet
