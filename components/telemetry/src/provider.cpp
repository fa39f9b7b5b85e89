#include "telemetry/provider.hpp"

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"
#include "provider_log.hpp"
#include "provider_phases.hpp"

namespace telemetry {

TelemetryProvider::TelemetryProvider(std::vector<std::unique_ptr<TelemetrySource>> sources,
                                     ProviderOptions options)
    : sources_(std::move(sources)),
      options_(options),
      telemetry_tx_(concurrency::Broadcast<TelemetryMessage>::create(broadcast_capacity)) {
  provider_log->info("check for tele");
  provider_log->debug("Check source");
  worker_ = concurrency::start_thread("telemetry",
                                      [this](std::stop_token stop) { run(std::move(stop)); });
}

bool SessionReader::hold_back(Clock::duration pace, const std::stop_token& stop) {
  return concurrency::wait_unless_stopped(stop, pace);
}

// The worker's jthread asks it to stop and joins it; every polling loop it started is joined
// before it returns.
TelemetryProvider::~TelemetryProvider() = default;

std::optional<SessionInfo> TelemetryProvider::current_session() const {
  return current_session_.get();
}

TelemetryProvider::Receiver TelemetryProvider::subscribe_telemetry() const {
  return telemetry_tx_.subscribe();
}

// Whatever escapes (a source that throws, a polling thread that cannot start) ends the provider's
// thread as a reported panic.
void TelemetryProvider::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::optional<ChosenSource> chosen =
        check_for_running_game(sources_, options_.check_interval, current_session_, stop);
    if (!chosen) return;
    telemetry_read_loop(std::move(*chosen), telemetry_tx_, stop);
  }
}

}  // namespace telemetry
