/*
 * Opens an event that another process has already created in the session-local namespace, for
 * waiting only. Impl owns the handle and closes it when the NamedEvent goes. A NamedEvent that has
 * been moved from has no Impl, so wait_for reports Failed for it.
 */
#include "platform/named_event.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "object_name.hpp"
#include "wide_name.hpp"

namespace platform {

struct NamedEvent::Impl {
  HANDLE event;

  explicit Impl(HANDLE e) : event(e) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { CloseHandle(event); }
};

std::expected<NamedEvent, std::string> NamedEvent::open(std::string_view name) {
  auto base = object_base_name(name);
  if (!base) return std::unexpected(base.error());
  // SYNCHRONIZE is the only access a wait needs, and FALSE keeps the handle out of child
  // processes.
  HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, local_object_name(*base).c_str());
  if (!event) {
    return std::unexpected("cannot open event \"" + std::string(name) +
                           "\": " + system_error_text(GetLastError()));
  }
  return NamedEvent(std::make_unique<Impl>(event));
}

NamedEvent::NamedEvent(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NamedEvent::NamedEvent(NamedEvent&&) noexcept = default;
NamedEvent& NamedEvent::operator=(NamedEvent&&) noexcept = default;
NamedEvent::~NamedEvent() = default;

NamedEvent::Wait NamedEvent::wait_for(std::chrono::milliseconds timeout) {
  if (!impl_) return Wait::Failed;
  // INFINITE is the largest DWORD, so the clamp keeps a huge timeout finite, and a negative
  // timeout becomes a single poll at zero.
  const auto ms = std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1);
  switch (WaitForSingleObject(impl_->event, static_cast<DWORD>(ms))) {
    case WAIT_OBJECT_0:
      return Wait::Signalled;
    case WAIT_TIMEOUT:
      return Wait::TimedOut;
    // WAIT_FAILED and any other result.
    default:
      return Wait::Failed;
  }
}

}  // namespace platform
