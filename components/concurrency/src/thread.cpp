#include "concurrency/thread.hpp"

#include <exception>
#include <memory>
#include <mutex>

#include "logging/targets.hpp"

namespace concurrency {
namespace {

struct ReporterSlot {
  std::mutex mutex;
  std::shared_ptr<const PanicReporter> reporter;
};

ReporterSlot& reporter_slot() {
  static ReporterSlot slot;
  return slot;
}

}  // namespace

void set_panic_reporter(PanicReporter reporter) {
  auto next = reporter ? std::make_shared<const PanicReporter>(std::move(reporter)) : nullptr;
  auto& slot = reporter_slot();
  std::lock_guard lock(slot.mutex);
  slot.reporter.swap(next);
}

void report_panic(const Panic& panic) noexcept {
  try {
    logging::targets::panic->critical("thread '{}' panicked: {}", panic.thread, panic.message);
  } catch (const std::exception&) {
    // The logger itself failed (out of memory, closed stream); the reporter below still runs.
  }
  std::shared_ptr<const PanicReporter> reporter;
  {
    auto& slot = reporter_slot();
    std::lock_guard lock(slot.mutex);
    reporter = slot.reporter;
  }
  if (!reporter) return;
  try {
    (*reporter)(panic);
  } catch (const std::exception&) {
    // A failing reporter must not turn a reported panic into a terminated process.
  }
}

void run_guarded(std::string_view name, const std::function<void()>& body) noexcept {
  Panic panic;
  try {
    body();
    return;
  } catch (const std::exception& error) {
    panic.message = error.what();
  } catch (...) {
    panic.message = "unknown exception";
  }
  panic.thread = name;
  report_panic(panic);
}

}  // namespace concurrency
