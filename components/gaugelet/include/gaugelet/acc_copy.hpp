#pragma once

#include <cstdint>

namespace gaugelet::acc {

// The game writes its pages without any lock; `packet_id` is the only sign of a new sample.
// `copy()` copies a page and returns the packet_id inside the copy; the copy is kept when the
// page's `current_id()` still reads that packet_id afterwards. A copy that a write overlapped is
// taken once more; false when that one was overlapped too, so no torn sample is handed out.
template <typename Copy, typename CurrentId>
bool copy_consistently(Copy&& copy, CurrentId&& current_id) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int32_t copied = copy();
    if (copied == current_id()) return true;
  }
  return false;
}

}  // namespace gaugelet::acc
