#pragma once

#include <unistd.h>

#include <atomic>
#include <string>

namespace fake_acc::testing {

// A page-name prefix of this test process alone, so that tests may run side by side.
inline std::string unique_prefix() {
  static std::atomic<int> counter{0};
  return "drevane_t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_";
}

}  // namespace fake_acc::testing
