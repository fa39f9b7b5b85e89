#pragma once

#include <chrono>
#include <thread>

#include "telemetry/source.hpp"

namespace telemetry::test_wait {

// Whether `predicate` holds within `limit`, asked every few milliseconds and once more at the end.
template <typename Predicate>
bool eventually(Predicate predicate, Clock::duration limit = std::chrono::seconds(10)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return predicate();
}

}  // namespace telemetry::test_wait
