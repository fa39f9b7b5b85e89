/*
 * Converts a Windows-1252 byte string, capped in length and ended by a zero byte, into UTF-8. Each
 * byte maps to exactly one code point. Bytes 0x80..0x9F go through the table, and every other byte
 * keeps its own value as in Latin-1. append_utf8 then encodes each code point.
 */
#include <algorithm>
#include <array>

#include "gaugelet/iracing_cp1252.hpp"

namespace gaugelet {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones read as a space.
constexpr std::array<char32_t, 32> kHighControlBlock = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0020, 0x017D, 0x0020,  // 0x88
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178,  // 0x98
};

char32_t code_point(unsigned char byte) {
  // Example: byte 0x80 maps to U+20AC, which append_utf8 writes as E2 82 AC; byte 0xE9 stays
  // U+00E9 and becomes C3 A9.
  if (byte >= 0x80 && byte < 0xA0) return kHighControlBlock[byte - 0x80];
  return byte;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Three bytes always suffice, because the largest code point code_point can return is 0x2122.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string decode_cp1252(std::span<const std::byte> bytes, std::size_t max_len) {
  const auto limited = bytes.first(std::min(bytes.size(), max_len));
  // The text ends at the first zero byte inside the cap, or at the cap if there is none: bytes 61
  // 62 00 63 with max_len 4 give "ab".
  const auto end = std::ranges::find(limited, std::byte{0});
  std::string text;
  text.reserve(static_cast<std::size_t>(end - limited.begin()));
  for (auto it = limited.begin(); it != end; ++it) {
    append_utf8(text, code_point(std::to_integer<unsigned char>(*it)));
  }
  return text;
}

}  // namespace gaugelet
