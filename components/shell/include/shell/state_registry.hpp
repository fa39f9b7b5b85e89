#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "concurrency/slot.hpp"

namespace shell {

// The program's shared values, registered once each under their type and looked up by it from
// any thread. What is registered, and the order its locks are taken in, is the program's business
// (app/state_registry.hpp).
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

}  // namespace shell
