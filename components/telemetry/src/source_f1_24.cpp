/*
 * Reads F1 24 telemetry through a client. The polling loop, once a second and only while no client
 * is shared, connects within the configured limit, reads one state and then publishes the client
 * and the session. A session reader takes the client out of its slot for each fetch, receives a
 * state within the time left before the deadline and converts it with the sample's timing.
 * reset_for_search empties both slots, so the loop connects again.
 */
#include <chrono>
#include <utility>

#include "concurrency/stop_wait.hpp"
#include "logging/targets.hpp"
#include "telemetry/sample_clock.hpp"
#include "telemetry/sources/f1_24.hpp"
#include "telemetry/sources/f1_24_convert.hpp"

namespace telemetry {
namespace {

using gaugelet::f1_24::ConnectEnd;
using gaugelet::f1_24::F124Client;

// The pause between two passes of the polling loop.
constexpr auto f1_24_pass_pause = std::chrono::seconds(1);

logging::Target& f1_24_log = logging::targets::telemetry_source_f1_24;

struct F124Shared {
  SessionSlot session;
  // Filled by a successful connection; a fetch takes it out for its read.
  concurrency::Slot<std::unique_ptr<F124Client>> client;
};

class F124SessionReader final : public SessionReader {
 public:
  // `last_update` is the source's creation time, so the first sample's interval counts from there.
  F124SessionReader(std::shared_ptr<F124Shared> shared, Clock::time_point last_update)
      : shared_(std::move(shared)), clock_(last_update) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    auto client = shared_->client.take();
    if (!client) return TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway};
    // A deadline that has already passed gives a time-out without a receive.
    if (Clock::now() >= deadline) return FetchTimedOut{};

    // The receive waits only for the time left before the deadline.
    auto snapshot = (*client)->receive_state(deadline - Clock::now());
    if (!snapshot) {
      // A failure past the deadline counts as a time-out; one before it is logged and keeps the
      // client, so the session reads again on the next fetch.
      if (Clock::now() >= deadline) return FetchTimedOut{};
      f1_24_log->error("get_telemetry error:{}", snapshot.error().message);
      shared_->client.put(std::move(*client));
      return TelemetryError{"could not get sim state", TelemetryErrorKind::TelemetryReadError};
    }
    const SampleTiming timing = clock_.read();
    CarState state =
        f1_24_state_to_car_state(*snapshot, timing.ms_since_last_update, timing.ms_since_epoch);
    // Advancing after the read makes the next sample's interval count from this one.
    clock_.advance(timing);
    shared_->client.put(std::move(*client));
    return Fetched{std::move(state), {}};
  }

 private:
  std::shared_ptr<F124Shared> shared_;
  SampleClock clock_;
};

class F124Source final : public TelemetrySource {
 public:
  explicit F124Source(F124SourceOptions options) : options_(std::move(options)) {}

  std::string_view kind_text() const override { return "F1 24"; }
  logging::Target& log_target() const override { return f1_24_log; }
  SessionSlot& session_slot() override { return shared_->session; }

  void reset_for_search() override {
    shared_->session.clear();
    shared_->client.clear();
  }

  std::unique_ptr<SessionReader> open_session() override {
    return std::make_unique<F124SessionReader>(shared_, created_);
  }

  void poll(std::stop_token stop) override {
    f1_24_log->debug("starting F1 24 polling loop");
    while (!stop.stop_requested()) {
      if (!shared_->client.has_value()) connect(stop);
      concurrency::wait_unless_stopped(stop, f1_24_pass_pause);
    }
    f1_24_log->debug("stopping F1 24 polling loop");
  }

 private:
  void connect(const std::stop_token& stop) {
    f1_24_log->debug("attempting to connect to F1 24");
    // The connection ends early on a stop or at the absolute limit set by connect_limit.
    auto client = gaugelet::f1_24::connect_f1_24(options_.connect, stop,
                                                 Clock::now() + options_.connect_limit);
    if (!client) {
      // Only a time-out is logged; a connection that ends any other way returns silently.
      if (client.error() == ConnectEnd::TimedOut) f1_24_log->debug("no data being sent within 1s");
      return;
    }
    f1_24_log->debug("connected to F1 24");
    (void)(*client)->receive_state();
    // A stop drops the new client instead of publishing it.
    if (stop.stop_requested()) return;
    shared_->client.put(std::move(*client));
    // The session goes in after the client, so a search that finds it finds the client too.
    shared_->session.put(SessionInfo{Game::F1_24, 0});
    f1_24_log->debug("got data");
  }

  const F124SourceOptions options_;
  const Clock::time_point created_ = Clock::now();
  const std::shared_ptr<F124Shared> shared_ = std::make_shared<F124Shared>();
};

}  // namespace

std::unique_ptr<TelemetrySource> make_f1_24_source(F124SourceOptions options) {
  return std::make_unique<F124Source>(std::move(options));
}

}  // namespace telemetry
