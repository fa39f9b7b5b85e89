#pragma once

#include <mutex>
#include <vector>

#include "concurrency/thread.hpp"

namespace concurrency::testing {

// Installs itself as the panic reporter while it lives and keeps every panic reported meanwhile.
class PanicRecorder {
 public:
  PanicRecorder() {
    set_panic_reporter([this](const Panic& panic) {
      std::lock_guard lock(mutex_);
      panics_.push_back(panic);
    });
  }
  ~PanicRecorder() { set_panic_reporter({}); }
  PanicRecorder(const PanicRecorder&) = delete;
  PanicRecorder& operator=(const PanicRecorder&) = delete;

  std::vector<Panic> panics() const {
    std::lock_guard lock(mutex_);
    return panics_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Panic> panics_;
};

}  // namespace concurrency::testing
