/*
 * Connects to the game's telemetry page in three steps: open the shared memory page, open its
 * named event, then hand both to IRacingClient::attach inside PlatformPageAccess. Each open is
 * retried every 250 ms. When attach refuses, the reason is logged at debug level and the whole
 * sequence starts over after one second with freshly opened handles. The deadline and the stop
 * token bound every pause, and as soon as either ends one, connect_iracing returns nullopt.
 */
#include <algorithm>
#include <thread>

#include "concurrency/stop_wait.hpp"
#include "gaugelet/iracing_client.hpp"
#include "logging/targets.hpp"
#include "platform/named_event.hpp"
#include "platform/shared_memory.hpp"

namespace gaugelet {
namespace {

using std::chrono::steady_clock;

constexpr auto kOpenRetry = std::chrono::milliseconds(250);
constexpr auto kRefusedRetry = std::chrono::seconds(1);

// Owns the opened page and event and exposes them through the reader's access interface.
class PlatformPageAccess final : public IRacingPageAccess {
 public:
  PlatformPageAccess(platform::SharedMemory page, platform::NamedEvent event)
      : page_(std::move(page)), event_(std::move(event)) {}

  std::size_t size() const override { return page_.size(); }
  std::expected<void, std::string> read(std::size_t offset,
                                        std::span<std::byte> into) const override {
    return page_.read(offset, into);
  }

  // A failed wait still sleeps the full timeout, so a caller that loops on this method is paced
  // either way.
  void wait_for_data(std::chrono::milliseconds timeout) override {
    // A broken event must not turn the reader's waits into a busy loop.
    if (event_.wait_for(timeout) == platform::NamedEvent::Wait::Failed) {
      std::this_thread::sleep_for(timeout);
    }
  }

 private:
  platform::SharedMemory page_;
  platform::NamedEvent event_;
};

// Sleeps `pause`, cut short by `deadline` or a stop request; false when either ended it.
bool pause(steady_clock::duration pause, steady_clock::time_point deadline, std::stop_token stop) {
  concurrency::wait_unless_stopped(stop, std::min(steady_clock::now() + pause, deadline));
  // Re-checked after the wait, so a pause that ran into the deadline reports false and the caller
  // stops before trying again past it.
  return !stop.stop_requested() && steady_clock::now() < deadline;
}

template <typename Open>
auto open_with_retries(Open open, steady_clock::time_point deadline, std::stop_token stop)
    -> std::optional<typename decltype(open())::value_type> {
  for (;;) {
    auto opened = open();
    if (opened) return std::move(*opened);
    if (!pause(kOpenRetry, deadline, stop)) return std::nullopt;
  }
}

}  // namespace

std::optional<IRacingClient> connect_iracing(steady_clock::time_point deadline,
                                             std::stop_token stop) {
  // Each turn reopens both the page and the event, so a retry after a refused attach starts from
  // scratch.
  for (;;) {
    auto page = open_with_retries([] { return platform::SharedMemory::open(kIRacingPageName); },
                                  deadline, stop);
    if (!page) return std::nullopt;
    auto event = open_with_retries([] { return platform::NamedEvent::open(kIRacingEventName); },
                                   deadline, stop);
    if (!event) return std::nullopt;
    auto client = IRacingClient::attach(
        std::make_unique<PlatformPageAccess>(std::move(*page), std::move(*event)));
    if (client) return std::move(*client);
    logging::targets::gaugelet_iracing->debug("{}", client.error());
    if (!pause(kRefusedRetry, deadline, stop)) return std::nullopt;
  }
}

}  // namespace gaugelet
