/*
 * Reads Assetto Corsa car records over UDP. The polling loop starts a client and waits, under one
 * deadline, for a handshake, a first record and then a record that differs from it. Only then does
 * it publish the receiver, the client and the session in the shared slots, in that order. A
 * session reader takes the receiver out of its slot for each fetch, waits for a record unlike the
 * previous one and converts it with the sample's timing. reset_for_search empties all three slots,
 * so the next pass of the loop connects anew.
 */
#include <chrono>
#include <utility>
#include <variant>

#include "concurrency/stop_wait.hpp"
#include "logging/targets.hpp"
#include "telemetry/sample_clock.hpp"
#include "telemetry/sources/ac_udp.hpp"
#include "telemetry/sources/ac_udp_convert.hpp"

namespace telemetry {
namespace {

using gaugelet::ac_udp::AssettoCorsaUdpClient;
using gaugelet::ac_udp::CarRecordChannel;
using gaugelet::ac_udp::RtCarInfo;

// How often wait_for checks its condition while connect waits for data.
constexpr auto poll_step = std::chrono::milliseconds(50);
// The pause between two passes of the polling loop.
constexpr auto ac_pass_pause = std::chrono::seconds(1);
// A fetch waits at most this long for a new record, even when the caller's deadline is later.
constexpr auto record_deadline = std::chrono::seconds(1);

logging::Target& ac_log = logging::targets::telemetry_source_ac;

// What the source shares with its polling loop and its session readers.
struct AcShared {
  SessionSlot session;
  // Filled once connect has seen data flow; the polling loop connects again only while it is
  // empty.
  concurrency::Slot<CarRecordChannel::Receiver> receiver;
  // Holds the client that the receiver was subscribed from.
  concurrency::Slot<std::unique_ptr<AssettoCorsaUdpClient>> client;
};

class AcSessionReader final : public SessionReader {
 public:
  // `last_update` is the source's creation time, so the first sample's interval counts from there.
  AcSessionReader(std::shared_ptr<AcShared> shared, Clock::time_point last_update)
      : shared_(std::move(shared)), clock_(last_update) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    // The receiver is out of its slot during the fetch; only the path that returns a record puts
    // it back.
    auto receiver = shared_->receiver.take();
    if (!receiver)
      return TelemetryError{"no car info receiver", TelemetryErrorKind::TelemetryReadError};

    const Clock::time_point own_deadline = Clock::now() + record_deadline;
    const Clock::time_point limit = std::min(deadline, own_deadline);
    while (true) {
      // A record equal to the previous one is a repeat, not a new sample, so the loop waits for a
      // change; last_record_ starts value-initialized.
      const auto value = receiver->borrow_and_mark();
      if (const auto* record = std::get_if<RtCarInfo>(&value);
          record && !(*record == last_record_)) {
        last_record_ = *record;
        const SampleTiming timing = clock_.read();
        CarState state =
            ac_car_info_to_car_state(*record, timing.ms_since_last_update, timing.ms_since_epoch);
        // Advancing after the read makes the next sample's interval count from this one.
        clock_.advance(timing);
        shared_->receiver.put(std::move(*receiver));
        return Fetched{std::move(state), {}};
      }
      const auto remaining = limit - Clock::now();
      // With no time left the receiver is not waited on at all; the result counts as a time-out.
      const auto waited = remaining > Clock::duration::zero() ? receiver->changed_for(remaining)
                                                              : CarRecordChannel::Wait::TimedOut;
      if (waited == CarRecordChannel::Wait::Closed) {
        return TelemetryError{"channel closed", TelemetryErrorKind::ClientGoneAway};
      }
      if (waited == CarRecordChannel::Wait::TimedOut) {
        // Running out at the caller's deadline is an ordinary time-out. Running out at the
        // source's own limit first (say the deadline is 5 s away and the limit 1 s) means the game
        // sent nothing new, which is a read error.
        if (deadline <= own_deadline) return FetchTimedOut{};
        return TelemetryError{"deadline has elapsed", TelemetryErrorKind::TelemetryReadError};
      }
    }
  }

 private:
  std::shared_ptr<AcShared> shared_;
  SampleClock clock_;
  RtCarInfo last_record_{};
};

enum class WaitEnd { Found, TimedOut, Stopped };

// Looks at `found` every 50 ms until it holds, the deadline passes or a stop is requested.
template <typename Predicate>
WaitEnd wait_for(Predicate found, Clock::time_point deadline, const std::stop_token& stop) {
  while (true) {
    if (found()) return WaitEnd::Found;
    if (stop.stop_requested()) return WaitEnd::Stopped;
    if (Clock::now() >= deadline) return WaitEnd::TimedOut;
    concurrency::wait_unless_stopped(stop, poll_step);
  }
}

class AcSource final : public TelemetrySource {
 public:
  explicit AcSource(AcSourceOptions options) : options_(std::move(options)) {}

  std::string_view kind_text() const override { return "AC"; }
  logging::Target& log_target() const override { return ac_log; }
  SessionSlot& session_slot() override { return shared_->session; }

  void reset_for_search() override {
    shared_->session.clear();
    shared_->receiver.clear();
    shared_->client.clear();
  }

  std::unique_ptr<SessionReader> open_session() override {
    return std::make_unique<AcSessionReader>(shared_, created_);
  }

  void poll(std::stop_token stop) override {
    ac_log->debug("listing for AC UDP packets");
    while (!stop.stop_requested()) {
      // connect returns false only when no client can be started, which ends the loop.
      if (!shared_->receiver.has_value() && !connect(stop)) return;
      concurrency::wait_unless_stopped(stop, ac_pass_pause);
    }
    ac_log->debug("stopping AC polling loop");
  }

 private:
  // One pass: start a client and wait for data to flow. False when the loop cannot go on.
  bool connect(const std::stop_token& stop) {
    auto started = AssettoCorsaUdpClient::start(options_.client);
    if (!started) {
      ac_log->error("{}", started.error());
      return false;
    }
    std::unique_ptr<AssettoCorsaUdpClient> client = std::move(*started);
    ac_log->debug("waiting for AC UDP packets");

    const auto& state = client->state();
    const Clock::time_point deadline = Clock::now() + options_.data_wait;
    // The three waits share one deadline, so data_wait bounds the whole check, not each stage.
    WaitEnd end = wait_for([&] { return state.handshake.has_value(); }, deadline, stop);
    std::optional<RtCarInfo> first;
    if (end == WaitEnd::Found) {
      // The assignment inside the condition keeps the first record for the next stage to compare
      // against.
      end = wait_for([&] { return (first = state.car.get()).has_value(); }, deadline, stop);
    }
    if (end == WaitEnd::Found) {
      end = wait_for(
          [&] {
            const auto latest = state.car.get();
            return latest && !(*latest == *first);
          },
          deadline, stop);
    }
    if (end == WaitEnd::TimedOut) ac_log->debug("no data being sent within 2 minutes");
    // A time-out or a stop still returns true: the loop pauses and tries again unless it is
    // stopping, and the client is not published.
    if (end != WaitEnd::Found || stop.stop_requested()) return true;

    ac_log->debug("retrieved data from AC");
    // Subscribing happens before the client is moved into its slot.
    shared_->receiver.put(client->subscribe());
    shared_->client.put(std::move(client));
    // The session goes in last, so a search that sees it finds the receiver and the client already
    // in place.
    shared_->session.put(SessionInfo{Game::AssettoCorsa, 0});
    ac_log->debug("got data");
    return true;
  }

  const AcSourceOptions options_;
  const Clock::time_point created_ = Clock::now();
  const std::shared_ptr<AcShared> shared_ = std::make_shared<AcShared>();
};

}  // namespace

std::unique_ptr<TelemetrySource> make_ac_source(AcSourceOptions options) {
  return std::make_unique<AcSource>(std::move(options));
}

}  // namespace telemetry
