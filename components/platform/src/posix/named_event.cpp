/*
 * Opens an existing POSIX named semaphore "/NAME" and waits on it with a deadline on the monotonic
 * clock. Each wait that succeeds takes one count.
 */
#include "platform/named_event.hpp"

#include <fcntl.h>
#include <semaphore.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "object_name.hpp"

namespace platform {

struct NamedEvent::Impl {
  sem_t* semaphore;

  explicit Impl(sem_t* s) : semaphore(s) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // Closes only this process's handle; the named semaphore itself stays.
  ~Impl() { sem_close(semaphore); }
};

std::expected<NamedEvent, std::string> NamedEvent::open(std::string_view name) {
  auto base = object_base_name(name);
  if (!base) return std::unexpected(base.error());
  const std::string object = "/" + *base;
  // With oflag 0 the semaphore is opened only if it exists; it is never created.
  sem_t* semaphore = sem_open(object.c_str(), 0);
  if (semaphore == SEM_FAILED) {
    return std::unexpected("cannot open event \"" + std::string(name) +
                           "\": " + std::strerror(errno));
  }
  return NamedEvent(std::make_unique<Impl>(semaphore));
}

NamedEvent::NamedEvent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NamedEvent::NamedEvent(NamedEvent&&) noexcept = default;
NamedEvent& NamedEvent::operator=(NamedEvent&&) noexcept = default;
NamedEvent::~NamedEvent() = default;

NamedEvent::Wait NamedEvent::wait_for(std::chrono::milliseconds timeout) {
  // A moved-from event has no Impl and reports Failed.
  if (!impl_) return Wait::Failed;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // A negative timeout is clamped to 0, so the wait only takes a count already there. For example,
  // 1500 ms from tv_nsec 600'000'000 adds 1 s and gives 1'100'000'000 ns, which carries to +2 s
  // and 100'000'000 ns.
  const auto ms = std::max<std::int64_t>(timeout.count(), 0);
  deadline.tv_sec += static_cast<time_t>(ms / 1000);
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
  if (deadline.tv_nsec >= 1'000'000'000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000L;
  }
  // After EINTR the wait retries against the same absolute deadline, so signals never lengthen the
  // total wait.
  while (sem_clockwait(impl_->semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) return Wait::TimedOut;
    if (errno != EINTR) return Wait::Failed;
  }
  return Wait::Signalled;
}

}  // namespace platform
