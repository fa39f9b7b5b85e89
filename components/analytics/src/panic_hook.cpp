/*
 * Routes panics into usage events by two paths. The thread helper's reporter gets a lambda holding
 * the client weakly. `std::set_terminate` installs `on_terminate`, which reads the client and the
 * earlier handler from a mutex-guarded function-local static. The terminate path reports the
 * panic, flushes for `kExitFlushLimit`, calls the earlier handler and finally aborts.
 */
#include "analytics/panic_hook.hpp"

#include <cstdlib>
#include <exception>
#include <mutex>

namespace analytics {
namespace {

// The client the terminate handler flushes; set by install_panic_hook.
struct TerminateTarget {
  std::mutex mutex;
  std::weak_ptr<Analytics> analytics;
  std::terminate_handler previous = nullptr;
};

TerminateTarget& terminate_target() {
  static TerminateTarget target;
  return target;
}

std::string current_exception_message() {
  const auto current = std::current_exception();
  // Without a current exception, e.g. a direct call of std::terminate, the message is "terminate
  // called".
  if (!current) return "terminate called";
  try {
    // Rethrowing is the only way to get `what()` from an exception_ptr; anything not derived from
    // std::exception becomes "unknown exception".
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown exception";
  }
}

[[noreturn]] void on_terminate() noexcept {
  concurrency::Panic panic;
  panic.message = current_exception_message();
  // Reporting comes before the flush, so the "panic" event is already queued when the flush sends
  // it.
  concurrency::report_panic(panic);
  std::shared_ptr<Analytics> analytics;
  std::terminate_handler previous = nullptr;
  {
    auto& target = terminate_target();
    std::lock_guard lock(target.mutex);
    analytics = target.analytics.lock();
    previous = target.previous;
  }
  if (analytics) analytics->flush(kExitFlushLimit);
  // `std::abort` follows in case the earlier handler returns, which a [[noreturn]] function may
  // not do.
  if (previous) previous();
  std::abort();
}

}  // namespace

std::string panic_text(const concurrency::Panic& panic) {
  std::string location;
  // Without a file the parentheses stay empty, e.g. "boom ()".
  if (!panic.file.empty()) {
    location = panic.file + ":" + std::to_string(panic.line) + ":" + std::to_string(panic.column);
  }
  return panic.message + " (" + location + ")";
}

void panic_hook(Analytics& analytics, const concurrency::Panic& panic) {
  analytics.track("panic", {{"info", panic_text(panic)}});
}

void install_panic_hook(const std::shared_ptr<Analytics>& analytics) {
  concurrency::set_panic_reporter(
      [weak = std::weak_ptr<Analytics>(analytics)](const concurrency::Panic& panic) {
        // Once every owner of the client is gone, `lock` yields null and the panic is left to the
        // reporter's own logging.
        if (auto target = weak.lock()) panic_hook(*target, panic);
      });
  auto& target = terminate_target();
  std::lock_guard lock(target.mutex);
  target.analytics = analytics;
  const auto previous = std::set_terminate(&on_terminate);
  // Installing twice must not record `on_terminate` as its own predecessor, which would make it
  // call itself; the first earlier handler is kept.
  if (previous != &on_terminate) target.previous = previous;
}

}  // namespace analytics
