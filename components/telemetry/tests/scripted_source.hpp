#pragma once

// A TelemetrySource driven by a script, for tests of whatever reads sources: it reports a session
// (at once, after a delay or when told), delivers samples at a fixed period, and then hangs or
// fails with a given error. Counters on a shared probe show what was done to it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include "telemetry/source.hpp"

namespace telemetry::scripted {

// The log target of the scripted sources (a test's own; the program has none such).
inline constinit logging::Target scripted_target{"telemetry::source::scripted"};

// The source's fetch waits until its deadline and gives up.
struct Hang {};

struct Script {
  std::string kind = "ACC";
  Game game = Game::AssettoCorsaCompetizione;
  // A live source polls during a search; any other (like the replay) only has its session slot
  // scanned, which the test fills through the probe.
  bool live = true;
  // Live only: how long after its polling loop starts the source reports its session. When empty
  // it reports only while the test says the game runs (ScriptProbe::start_game).
  std::optional<Clock::duration> session_after;
  // Live only: the polling loop throws instead of polling.
  bool poll_throws = false;
  // open_session() yields no reader.
  bool no_reader = false;
  // Every fetch throws (a broken invariant inside a source).
  bool fetch_throws = false;

  // Each fetch takes this long, then delivers a sample whose `lap` counts the session's samples
  // from 0; a fetch whose deadline comes first times out instead.
  Clock::duration period = std::chrono::milliseconds(10);
  Clock::duration pace = Clock::duration::zero();
  // Samples per session before `ending` takes over; unlimited when empty.
  std::optional<std::size_t> samples;
  std::variant<Hang, TelemetryError> ending = Hang{};
};

// Shared between a scripted source, its readers and the test; outlives the source.
struct ScriptProbe {
  SessionSlot session;
  std::atomic<int> resets{0};
  std::atomic<int> polls_started{0};
  std::atomic<int> polls_running{0};
  std::atomic<int> sessions_opened{0};
  std::atomic<int> fetches{0};
  std::atomic<int> deliveries{0};
  // Deadline minus the time of the latest fetch call.
  std::atomic<Clock::duration::rep> last_fetch_budget{0};
  std::atomic<bool> game_running{false};

  // Live sources: every polling loop reports the session while the game runs.
  void start_game() { game_running = true; }
  void stop_game() { game_running = false; }
};

class ScriptedReader final : public SessionReader {
 public:
  ScriptedReader(const Script& script, std::shared_ptr<ScriptProbe> probe)
      : script_(script), probe_(std::move(probe)) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    const Clock::time_point called = Clock::now();
    ++probe_->fetches;
    probe_->last_fetch_budget = (deadline - called).count();
    if (script_.fetch_throws) throw std::runtime_error("scripted fetch failure");

    if (!script_.samples || delivered_ < *script_.samples) {
      const Clock::time_point ready = called + script_.period;
      if (ready > deadline) {
        std::this_thread::sleep_until(deadline);
        return FetchTimedOut{};
      }
      std::this_thread::sleep_until(ready);
      CarState state;
      state.lap = static_cast<std::uint32_t>(delivered_++);
      ++probe_->deliveries;
      return Fetched{state, script_.pace};
    }
    if (const auto* error = std::get_if<TelemetryError>(&script_.ending)) return *error;
    std::this_thread::sleep_until(deadline);
    return FetchTimedOut{};
  }

 private:
  const Script script_;
  const std::shared_ptr<ScriptProbe> probe_;
  std::size_t delivered_ = 0;
};

class ScriptedSource final : public TelemetrySource {
 public:
  explicit ScriptedSource(Script script)
      : script_(std::move(script)), probe_(std::make_shared<ScriptProbe>()) {}

  std::shared_ptr<ScriptProbe> probe() const { return probe_; }

  std::string_view kind_text() const override { return script_.kind; }
  bool is_live() const override { return script_.live; }
  logging::Target& log_target() const override { return scripted_target; }
  SessionSlot& session_slot() override { return probe_->session; }

  void reset_for_search() override {
    ++probe_->resets;
    probe_->session.clear();
  }

  void poll(std::stop_token stop) override {
    ++probe_->polls_started;
    ++probe_->polls_running;
    struct Leave {
      ScriptProbe& probe;
      ~Leave() { --probe.polls_running; }
    } leave{*probe_};
    if (script_.poll_throws) throw std::runtime_error("scripted polling failure");

    // A plain sleep between checks, not a wait woken by the stop request: mingw-w64's thread
    // runtime can leave such a wait hanging for good when the stop races with its time-out.
    const Clock::time_point started = Clock::now();
    bool reported = false;
    while (!stop.stop_requested()) {
      const bool due = script_.session_after && Clock::now() - started >= *script_.session_after;
      if (!reported && (due || probe_->game_running)) {
        probe_->session.put(SessionInfo{script_.game, 0});
        reported = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<SessionReader> open_session() override {
    ++probe_->sessions_opened;
    if (script_.no_reader) return nullptr;
    return std::make_unique<ScriptedReader>(script_, probe_);
  }

 private:
  const Script script_;
  const std::shared_ptr<ScriptProbe> probe_;
};

}  // namespace telemetry::scripted
