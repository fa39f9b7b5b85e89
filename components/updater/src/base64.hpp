#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace updater::details {

// Decodes standard base64 (with padding; surrounding blanks and line ends ignored); none when the
// text is not base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace updater::details
