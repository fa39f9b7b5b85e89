#pragma once

#include <cstdint>

namespace concurrency {

// A broadcast receiver fell behind: `count` messages were overwritten before it read them.
struct Lagged {
  std::uint64_t count;
  bool operator==(const Lagged&) const = default;
};

// Every sender is gone and nothing is left to read.
struct Closed {
  bool operator==(const Closed&) const = default;
};

// Nothing to read right now (non-waiting receive) or within the wait's bound (timed receive).
struct Empty {
  bool operator==(const Empty&) const = default;
};

}  // namespace concurrency
