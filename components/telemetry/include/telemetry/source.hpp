#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <variant>

#include "concurrency/slot.hpp"
#include "logging/log.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

using Clock = std::chrono::steady_clock;

// The session a source announces; shared by the source and its polling loop (or the replay
// thread).
using SessionSlot = concurrency::Slot<SessionInfo>;

// One sample fetched from a source. `pace` is how long the sample should be held back before it
// is published (a replay keeps the recording's timing this way); it is not part of the fetch's
// time-out.
struct Fetched {
  CarState state;
  Clock::duration pace{};
};

// The fetch did not finish before its deadline; whatever it had taken out of the source is gone.
struct FetchTimedOut {};

using FetchResult = std::variant<Fetched, TelemetryError, FetchTimedOut>;

// Reads one session of a source: holds the conversion state (previous sample, time of the
// previous sample) that lasts for exactly one session. Made by the source when the provider
// chooses it; dropped when the session ends.
class SessionReader {
 public:
  virtual ~SessionReader() = default;
  // Fetches and converts the next sample. Waits no later than `deadline`: when the deadline
  // passes first, the reader taken out of the source's slot is destroyed and FetchTimedOut is
  // returned.
  virtual FetchResult get_telemetry(Clock::time_point deadline) = 0;

  // Holds a fetched sample back for its `pace` before it is published. True when the whole pace
  // passed. False when it was cut short, by `stop` or by the source itself (a replay that was
  // stopped or restarted meanwhile): the sample is then dropped, and the next fetch says why the
  // session ends.
  virtual bool hold_back(Clock::duration pace, const std::stop_token& stop);
};

// One telemetry source: a live game reader or the replay.
class TelemetrySource {
 public:
  virtual ~TelemetrySource() = default;

  // "ACC", "AC", "ACEVO", "iRacing", "F1 24" or "Replay".
  virtual std::string_view kind_text() const = 0;

  // Live sources are polled during a game search; the replay is only scanned.
  virtual bool is_live() const { return true; }

  // Before each search: empty the reader slot and the session slot.
  virtual void reset_for_search() {}

  // The polling loop of a live source. Runs on a thread of the provider until `stop` is
  // requested (it must notice within 100 ms) or it fails; connects to the game, stores its reader
  // and writes the session slot. Never touches the provider's slots or the broadcast.
  virtual void poll(std::stop_token stop) { (void)stop; }

  // Log target of the source ("telemetry::source::acc", ...).
  virtual logging::Target& log_target() const = 0;

  // The session the source reports now, if any.
  virtual SessionSlot& session_slot() = 0;

  // A reader for one session, starting from the state the source had when it was made.
  virtual std::unique_ptr<SessionReader> open_session() = 0;
};

}  // namespace telemetry
