#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A named event that another process signals once per new sample ("Local\NAME" on Windows; the
// POSIX named semaphore "/NAME" elsewhere). Closed when the object goes away.
class NamedEvent {
 public:
  enum class Wait { Signalled, TimedOut, Failed };

  static std::expected<NamedEvent, std::string> open(std::string_view name);

  NamedEvent(NamedEvent&&) noexcept;
  NamedEvent& operator=(NamedEvent&&) noexcept;
  ~NamedEvent();

  Wait wait_for(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  explicit NamedEvent(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
