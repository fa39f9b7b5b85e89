#pragma once

#include <chrono>
#include <thread>

namespace concurrency::testing {

// The one time limit of tests that wait for something another thread does: long enough for a
// loaded machine or a sanitizer build, short enough that a real hang fails the test.
inline constexpr std::chrono::seconds kEventuallyLimit{10};

// Whether `predicate` holds within `limit`, asked every few milliseconds and once more at the end.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::steady_clock::duration limit = kEventuallyLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return predicate();
}

}  // namespace concurrency::testing
