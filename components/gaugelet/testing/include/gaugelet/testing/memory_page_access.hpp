#pragma once

// The game's iRacing page in plain memory, for tests. Each read copies from `bytes` as it is at
// that moment, so a test may rewrite, shrink or grow it between reads; the size is the one the page
// had when the access was made, as for a page opened by name. Tests add the data-valid waits.

#include <algorithm>
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "gaugelet/iracing_client.hpp"

namespace gaugelet::testing {

class MemoryPageAccess : public IRacingPageAccess {
 public:
  explicit MemoryPageAccess(const std::vector<std::byte>& bytes)
      : bytes_(bytes), size_(bytes.size()) {}

  std::size_t size() const override { return size_; }

  std::expected<void, std::string> read(std::size_t offset,
                                        std::span<std::byte> into) const override {
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
      return std::unexpected("the page ends before byte " + std::to_string(offset + into.size()));
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), into.size(), into.begin());
    return {};
  }

 private:
  const std::vector<std::byte>& bytes_;
  std::size_t size_;
};

}  // namespace gaugelet::testing
