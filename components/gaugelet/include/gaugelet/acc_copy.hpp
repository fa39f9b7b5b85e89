#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace gaugelet::acc {

// The game writes its pages without any lock; `packet_id` is the only sign of a new sample.
// `copy()` copies a page and returns the packet_id inside the copy; the copy is kept when the
// page's `current_id()` still reads that packet_id afterwards. A copy that a write overlapped is
// taken once more; false when that one was overlapped too, so no torn sample is handed out.
// Either step may fail instead (the page can no longer be read); its error text is returned.
template <typename Copy, typename CurrentId>
std::expected<bool, std::string> copy_consistently(Copy&& copy, CurrentId&& current_id) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::expected<std::int32_t, std::string> copied = copy();
    if (!copied) return std::unexpected(copied.error());
    const std::expected<std::int32_t, std::string> current = current_id();
    if (!current) return std::unexpected(current.error());
    if (*copied == *current) return true;
  }
  return false;
}

}  // namespace gaugelet::acc
