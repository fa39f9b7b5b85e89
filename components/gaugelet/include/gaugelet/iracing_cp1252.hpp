#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace gaugelet {

// Windows-1252 bytes to UTF-8 text: the bytes up to the first NUL or `max_len`, whichever comes
// first. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// spaces, so every input decodes.
std::string decode_cp1252(std::span<const std::byte> bytes, std::size_t max_len);

}  // namespace gaugelet
