#include <chrono>
#include <exception>
#include <string>

#include "concurrency/thread.hpp"
#include "json/error.hpp"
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
  GzipLineReader lines;
};

GzipLineReader line_reader(ReplayData data) {
  if (auto* file = std::get_if<File>(&data))
    return GzipLineReader(file_input(std::move(file->handle)));
  return GzipLineReader(memory_input(std::get<EmbeddedFile>(data).bytes));
}

// Reads the header line and the first car-state line, which proves that the recording holds car
// states and is not replayed itself. Lines holding values that are not numbers are passed over.
std::expected<CheckedRecording, std::string> check_recording(ReplayData data) {
  GzipLineReader lines = line_reader(std::move(data));
  std::string line;
  auto read = lines.read_line(line);
  if (!read || *read == 0) {
    return std::unexpected("Failed to read header (first line): " +
                           (read ? std::string("the recording is empty") : read.error()));
  }
  replay_thread_log->debug("File header: {}", without_line_end(line));
  auto session = session_info_from_json(line);
  if (!session) return std::unexpected("Failed to parse header: " + json::display(session.error()));
  for (;;) {
    read = lines.read_line(line);
    if (!read || *read == 0) {
      return std::unexpected(
          "Failed to read first telemetry line: " +
          (read ? std::string("the recording holds no car state") : read.error()));
    }
    replay_thread_log->debug("First telemetry line: {}", without_line_end(line));
    auto state = car_state_from_json(line);
    if (state) return CheckedRecording{*session, std::move(lines)};
    if (!has_non_finite_value(line)) {
      return std::unexpected("Failed to parse telemetry line: " + json::display(state.error()));
    }
    replay_thread_log->warn("Skipping a telemetry line with a value that is not a number");
  }
}

void start(ReplayShared& shared, StartReplayCommand command) {
  replay_thread_log->info("{}", debug_text(command));
  auto checked = check_recording(std::move(command.fd));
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
    shared.reader.put(ReplayReader{shared.generation, std::move(checked->lines)});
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
                    concurrency::Channel<ReplayCommand>::Receiver& commands, ReplayShared& shared) {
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
      start(shared, std::move(*start_command));
    } else {
      stop(shared);
    }
  }
}

}  // namespace

Replay build_replay() {
  auto [sender, receiver] = concurrency::Channel<ReplayCommand>::create();
  auto shared = std::make_shared<ReplayShared>();
  auto source = std::make_unique<ReplaySource>(shared);
  // A failure ends the thread, and with it the replay commands, as a reported panic; the program
  // goes on.
  std::jthread thread = concurrency::start_thread(
      "replay", [commands = std::move(receiver), shared = std::move(shared)](
                    std::stop_token stop) mutable { serve_commands(stop, commands, *shared); });
  return Replay{ReplayController(std::move(sender)), std::move(source), std::move(thread)};
}

}  // namespace telemetry
