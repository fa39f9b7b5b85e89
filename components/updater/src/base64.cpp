/*
 * Decodes standard padded base64 with libsodium after trimming spaces, tabs and line ends from
 * both ends; blank input and text that libsodium does not consume to its last character give none.
 */
#include "base64.hpp"

#include <sodium.h>

namespace updater::details {

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  while (!text.empty() &&
         std::string_view(" \t\r\n").find(text.front()) != std::string_view::npos) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos) {
    text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  // Three bytes per four characters plus three spare, so "QUJD" gets 6 bytes here and the decoded
  // length then cuts that to 3.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace updater::details
