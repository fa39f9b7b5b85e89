#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <string>

#include "concurrency/thread.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "replay_lines.hpp"
#include "replay_shared.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {
namespace {

// On Windows, how soon the replay thread's wait for a command sees its stop request (elsewhere the
// request wakes it at once).
constexpr auto kStopSeenWithin = std::chrono::milliseconds(100);

logging::Target& replay_thread_log = logging::targets::telemetry_source_replay;

struct CheckedRecording {
  SessionInfo session;
  CarState first;
  GzipLineReader lines;
};

GzipLineReader line_reader(ReplayData data) {
  if (auto* file = std::get_if<File>(&data))
    return GzipLineReader(file_input(std::move(file->handle)));
  return GzipLineReader(memory_input(std::get<EmbeddedFile>(data).bytes));
}

using OutcomeSender = concurrency::Oneshot<ReplayOutcome>::Sender;

// When the check of one recording stops passing over lines that hold values that are not
// numbers: a recording of nothing else must neither hold the replay thread (and every command
// after it) nor go on once its answer no longer matters.
class CheckEnd {
 public:
  CheckEnd(const ReplayCheckBounds& bounds, const std::stop_token& stop,
           const std::optional<OutcomeSender>& waiter)
      : bounds_(bounds), deadline_(Clock::now() + bounds.time), stop_(stop), waiter_(waiter) {}

  // Why the check gives up after `skipped` such lines, or nothing.
  std::optional<std::string> reason(std::size_t skipped) const {
    if (skipped >= bounds_.skipped_lines) {
      return fmt::format("no car state in its first {} lines", skipped);
    }
    if (Clock::now() >= deadline_) {
      return fmt::format("no car state within {} ms", bounds_.time.count());
    }
    if (waiter_ && waiter_->receiver_gone()) return "nobody waits for the answer any more";
    if (stop_.stop_requested()) return "the replay is shutting down";
    return std::nullopt;
  }

 private:
  const ReplayCheckBounds& bounds_;
  const Clock::time_point deadline_;
  const std::stop_token& stop_;
  const std::optional<OutcomeSender>& waiter_;
};

// Reads the header line and the first car-state line, which proves that the recording holds car
// states and is not replayed itself. Lines holding values that are not numbers are passed over
// until `end` says otherwise.
std::expected<CheckedRecording, std::string> check_recording(ReplayData data, const CheckEnd& end) {
  GzipLineReader lines = line_reader(std::move(data));
  std::string line;
  auto read = lines.read_line(line);
  if (!read || *read == 0) {
    return std::unexpected("Failed to read header (first line): " +
                           (read ? std::string("the recording is empty") : read.error()));
  }
  replay_thread_log->debug("File header: {}", json::debug_excerpt(without_line_end(line)));
  auto session = session_info_from_json(line);
  if (!session)
    return std::unexpected("Failed to parse header: " + json::error_excerpt(session.error()));
  SkippedLines skipped(replay_thread_log);
  for (;;) {
    read = lines.read_line(line);
    if (!read || *read == 0) {
      return std::unexpected(
          "Failed to read first telemetry line: " +
          (read ? std::string("the recording holds no car state") : read.error()));
    }
    auto state = car_state_from_json(line);
    if (state) {
      replay_thread_log->debug("First telemetry line: {}",
                               json::debug_excerpt(without_line_end(line)));
      return CheckedRecording{*session, *state, std::move(lines)};
    }
    if (!has_non_finite_value(line)) {
      return std::unexpected("Failed to parse telemetry line: " +
                             json::error_excerpt(state.error()));
    }
    skipped.note(line);
    if (auto reason = end.reason(skipped.count())) {
      return std::unexpected("Failed to read first telemetry line: " + *reason);
    }
  }
}

void start(ReplayShared& shared, StartReplayCommand command, const ReplayCheckBounds& bounds,
           const std::stop_token& stop) {
  replay_thread_log->info("{}", debug_text(command));
  auto checked = check_recording(std::move(command.fd), CheckEnd(bounds, stop, command.outcome));
  if (!checked) {
    replay_thread_log->error("{}", checked.error());
    if (command.outcome) command.outcome->send(std::unexpected(std::move(checked.error())));
    return;
  }
  {
    std::lock_guard lock(shared.commit);
    ++shared.generation;
    shared.stopped = false;
    shared.session.put(checked->session);
    shared.reader.put(
        ReplayReader{shared.generation, std::move(checked->lines), ReplayClock(checked->first)});
    shared.generation_changed.notify_all();
  }
  if (command.outcome) command.outcome->send({});
}

void stop(ReplayShared& shared) {
  replay_thread_log->info("Stopping replay");
  {
    std::lock_guard lock(shared.commit);
    ++shared.generation;
    shared.stopped = true;
    shared.reader.clear();
    shared.session.clear();
    shared.generation_changed.notify_all();
  }
  replay_thread_log->info("Replay stopped");
}

void serve_commands(std::stop_token stop_token,
                    concurrency::Channel<ReplayCommand>::Receiver& commands, ReplayShared& shared,
                    const ReplayCheckBounds& check_bounds) {
  while (!stop_token.stop_requested()) {
    auto polled = commands.recv(stop_token, kStopSeenWithin);
    if (std::holds_alternative<concurrency::Empty>(polled)) continue;
    if (std::holds_alternative<concurrency::Closed>(polled)) {
      replay_thread_log->error("Error receiving replay command: {}",
                               "every replay controller is gone");
      return;
    }
    auto& command = std::get<ReplayCommand>(polled);
    if (auto* start_command = std::get_if<StartReplayCommand>(&command)) {
      start(shared, std::move(*start_command), check_bounds, stop_token);
    } else {
      stop(shared);
    }
  }
}

}  // namespace

Replay build_replay(ReplayCheckBounds check_bounds) {
  auto [sender, receiver] = concurrency::Channel<ReplayCommand>::create();
  auto shared = std::make_shared<ReplayShared>();
  auto source = std::make_unique<ReplaySource>(shared);
  // A failure ends the thread, and with it the replay commands, as a reported panic; the program
  // goes on.
  std::jthread thread = concurrency::start_thread(
      "replay",
      [commands = std::move(receiver), shared = std::move(shared), check_bounds](
          std::stop_token stop) mutable { serve_commands(stop, commands, *shared, check_bounds); });
  return Replay{ReplayController(std::move(sender)), std::move(source), std::move(thread)};
}

}  // namespace telemetry
