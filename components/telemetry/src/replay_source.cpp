#include <string>

#include "concurrency/stop_wait.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "replay_lines.hpp"
#include "replay_shared.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {
namespace {

logging::Target& replay_source_log = logging::targets::telemetry_source_replay;

TelemetryError gone(std::string message) {
  return TelemetryError{std::move(message), TelemetryErrorKind::ClientGoneAway};
}

// Reads one replay session: the recording of the generation that was current when the provider
// chose the replay. The lines it passes over are counted for the whole session and logged once,
// when it ends: a recording that alternates them with good lines would otherwise log one count
// per fetch.
class ReplaySessionReader final : public SessionReader {
 public:
  ReplaySessionReader(std::shared_ptr<ReplayShared> shared, std::uint64_t generation)
      : shared_(std::move(shared)), generation_(generation) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    if (auto superseded = superseded_by_command()) return *superseded;
    std::optional<ReplayReader> reader = shared_->reader.take();
    if (!reader) {
      end_replay();
      return gone("No file");
    }
    if (reader->generation != generation_) {
      shared_->reader.put_if_empty(std::move(*reader));
      return gone("Replay restarted with another recording");
    }
    for (;;) {
      auto read = reader->lines.read_line(line_);
      if (!read) {
        end_replay();
        return gone("Error reading line: " + read.error());
      }
      if (*read == 0) {
        end_replay();
        return gone("End of file");
      }
      auto state = car_state_from_json(line_);
      if (state) {
        const Clock::duration pace = reader->clock.pace(*state, Clock::now());
        put_back(std::move(*reader));
        return Fetched{*state, pace};
      }
      if (!has_non_finite_value(line_)) {
        end_replay();
        return gone("Failed to parse telemetry line: " + json::error_excerpt(state.error()));
      }
      skipped_.note(line_);
      if (Clock::now() >= deadline) {
        end_replay();
        return FetchTimedOut{};
      }
    }
  }

 private:
  // The pace ends early when a Stop or a newer Start comes, or the provider stops.
  bool hold_back(Clock::duration pace, const std::stop_token& stop) override {
    std::unique_lock lock(shared_->commit);
    const bool superseded =
        concurrency::wait_for(shared_->generation_changed, lock, stop, pace,
                              [&] { return shared_->generation != generation_; });
    return !superseded && !stop.stop_requested();
  }

  // The error that ends this session when a Stop or a newer Start came after it began.
  std::optional<TelemetryError> superseded_by_command() {
    std::lock_guard lock(shared_->commit);
    if (shared_->generation == generation_) return std::nullopt;
    return gone(shared_->stopped ? "Replay stopped" : "Replay restarted with another recording");
  }

  // The replay of this generation is over: the search must not find its session again.
  void end_replay() {
    std::lock_guard lock(shared_->commit);
    if (shared_->generation != generation_) return;
    shared_->reader.clear();
    shared_->session.clear();
  }

  void put_back(ReplayReader reader) {
    std::lock_guard lock(shared_->commit);
    if (shared_->generation != generation_) return;
    shared_->reader.put_if_empty(std::move(reader));
  }

  std::shared_ptr<ReplayShared> shared_;
  const std::uint64_t generation_;
  std::string line_;
  SkippedLines skipped_{replay_source_log};
};

}  // namespace

ReplaySource::ReplaySource(std::shared_ptr<ReplayShared> shared) : shared_(std::move(shared)) {}
ReplaySource::~ReplaySource() = default;

SessionSlot& ReplaySource::session_slot() { return shared_->session; }
logging::Target& ReplaySource::log_target() const { return replay_source_log; }

std::unique_ptr<SessionReader> ReplaySource::open_session() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(shared_->commit);
    generation = shared_->generation;
  }
  return std::make_unique<ReplaySessionReader>(shared_, generation);
}

}  // namespace telemetry
