#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "concurrency/slot.hpp"

namespace app {

// The program's shared values, registered once each under their type and looked up by it.
//
// Slots (a value behind its own mutex, concurrency::Slot) are made at start, empty but for
// AppState: AppState, ReplayController, TelemetryProvider, SampleRate, EffectManager, Seat and
// Game. A successful set-up adds the recorder state (a slot) and plain, read-only copies of the
// replay controller, the provider, the sample rate and the seat.
//
// Lock order. Whoever holds more than one of these locks takes them in this order:
//   AppState, Seat, SampleRate, ReplayController, TelemetryProvider, EffectManager;
// the Game slot comes before the effect list inside the effect manager, and the recorder state
// after AppState. A set-up attempt holds AppState for its whole run and every other slot from
// the moment it fills it until the attempt ends.
template <typename T>
using SharedSlot = std::shared_ptr<concurrency::Slot<T>>;

class StateRegistry {
 public:
  // Registers `value` under T. False, and nothing changes, when a T is already registered.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The registered T, or null when none is.
  template <typename T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(std::type_index(typeid(T)));
    if (found == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace app
