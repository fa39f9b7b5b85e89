/*
 * Records broadcast telemetry into gzip-compressed JSON-lines files, one file per session, on a
 * thread of its own. recorder_thread_main builds a Recorder, opens a file for a session that is
 * already running, and runs its loop. Each turn polls the stop channel, waits up to stop_check for
 * a telemetry message, and syncs the open file once sync_interval has passed. StartSession opens a
 * file named after local time and game, each CarState appends one JSON line, and StopSession
 * finishes the file. An unfinished file is finished by flush_session_file or by
 * WritableFileForSession's destructor.
 */
#include "telemetry/recorder.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <array>
#include <exception>
#include <mutex>
#include <system_error>
#include <type_traits>
#include <utility>

#include "logging/targets.hpp"
#include "recorder_files.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/car_state_text.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {
namespace {

namespace fs = std::filesystem;

// The name counter is one byte: more recordings of one game in one minute are not expected.
constexpr unsigned kLastCounter = 255;

logging::Target& recorder_log = logging::targets::telemetry_recorder;

// Failures are logged and not returned, so a bad write loses data without ending the recording.
// The line and its newline go in as two separate writes.
void write_line(GzipWriter& writer, std::string_view json) {
  if (auto written = writer.write(json); !written) {
    recorder_log->error("Failed to write telemetry to file: {}", written.error());
  }
  if (auto written = writer.write("\n"); !written) {
    recorder_log->error("Failed to write newline to telemetry file: {}", written.error());
  }
}

void finish(GzipWriter& writer) {
  if (auto finished = writer.finish(); finished) {
    recorder_log->info("flushed telemetry to file");
  } else {
    recorder_log->error("error flushing telemetry to file: {}", finished.error());
  }
}

class Recorder {
 public:
  Recorder(RecorderStopChannel::Receiver stop,
           concurrency::Broadcast<TelemetryMessage>::Receiver telemetry, fs::path folder,
           LocalTimeNow now, RecorderTiming timing)
      : stop_(std::move(stop)),
        telemetry_(std::move(telemetry)),
        folder_(std::move(folder)),
        now_(std::move(now)),
        timing_(timing) {}

  // On failure file_ stays empty, so car states are dropped with a warning until the next
  // StartSession. A fresh file counts as unsynced, because its session header line has not been
  // synced yet.
  void open(const SessionInfo& session) {
    auto created = create_session_file(folder_, session, now_);
    if (!created) {
      recorder_log->error("{}", created.error());
      return;
    }
    file_.emplace(std::move(*created));
    last_sync_ = std::chrono::steady_clock::now();
    unsynced_ = true;
  }

  void run() {
    for (;;) {
      // The stop channel is checked without waiting. The bounded telemetry wait below keeps a stop
      // from going unnoticed for much longer than stop_check.
      const auto signal = stop_.try_recv();
      if (std::holds_alternative<StopRecording>(signal)) {
        recorder_log->info("stopping telemetry recording");
        flush_session_file(file_);
        return;
      }
      if (std::holds_alternative<concurrency::Closed>(signal)) {
        recorder_log->info("Recording stop sender dropped - stopping telemetry recording");
        flush_session_file(file_);
        return;
      }
      // recv_for returns after at most stop_check even when the channel is idle, so stop checks
      // and due syncs still happen.
      if (!handle(telemetry_.recv_for(timing_.stop_check))) return;
      sync_if_due();
    }
  }

 private:
  // False when the recorder ends.
  bool handle(concurrency::Broadcast<TelemetryMessage>::Polled polled) {
    // Messages were lost before this receiver read them. The file continues with a gap of that
    // many frames.
    if (auto* lagged = std::get_if<concurrency::Lagged>(&polled)) {
      recorder_log->warn("Telemetry channel lagging behind - skipping {} frame(s)", lagged->count);
      return true;
    }
    if (std::holds_alternative<concurrency::Closed>(polled)) {
      recorder_log->info("Telemetry channel closed - stopping telemetry recording");
      flush_session_file(file_);
      return false;
    }
    if (auto* message = std::get_if<TelemetryMessage>(&polled)) {
      // Each message alternative goes to the matching record overload.
      std::visit([this](const auto& item) { record(item); }, *message);
    }
    return true;
  }

  void record(const StartSession& start) {
    if (file_) {
      recorder_log->error(
          "Attempting to record session while session is already running - closing current file "
          "and starting new one");
      // Resetting runs WritableFileForSession's destructor, which finishes the old gzip stream
      // before the new file is opened.
      file_.reset();
    }
    open(start.info);
  }

  void record(const CarState& state) {
    if (!file_) {
      recorder_log->warn("Attempting to write to closed file");
      return;
    }
    // line_ is reused, so it keeps its capacity instead of allocating a new string for each state.
    line_.clear();
    append_json(line_, state);
    write_line(file_->writer(), line_);
    unsynced_ = true;
  }

  void record(const StopSession&) {
    recorder_log->info("StopSession received - flushing file");
    // This leaves file_ empty, so car states that arrive before the next StartSession are dropped
    // with a warning.
    flush_session_file(file_);
  }

  void sync_if_due() {
    const auto now = std::chrono::steady_clock::now();
    // Syncs only when a file is open, data was written since the last sync, and sync_interval has
    // elapsed.
    if (!file_ || !unsynced_ || now - last_sync_ < timing_.sync_interval) return;
    if (auto synced = file_->writer().sync_flush(); !synced) {
      recorder_log->error("Failed to flush telemetry file: {}", synced.error());
    }
    // The timer and the flag are reset even after a failed sync, so the next attempt waits for
    // another interval and for new data.
    last_sync_ = now;
    unsynced_ = false;
  }

  RecorderStopChannel::Receiver stop_;
  concurrency::Broadcast<TelemetryMessage>::Receiver telemetry_;
  const fs::path folder_;
  const LocalTimeNow now_;
  const RecorderTiming timing_;
  // Empty while no session is being recorded.
  std::optional<WritableFileForSession> file_;
  std::string line_;
  std::chrono::steady_clock::time_point last_sync_;
  bool unsynced_ = false;
};

}  // namespace

std::tm local_time_now() {
  // std::localtime shares one buffer between callers.
  static std::mutex buffer_mutex;
  const std::time_t now = std::time(nullptr);
  std::lock_guard lock(buffer_mutex);
  // Copying the result while the lock is held stops another caller from overwriting the shared
  // buffer during the copy.
  return *std::localtime(&now);
}

// The stamp has minute resolution, so the counter tells apart several sessions of one game started
// in the same minute. Counter 0 gives session_<stamp>_<game>.jsonl.gz and counter 2 gives
// session_<stamp>_<game>_2.jsonl.gz.
std::string recording_file_name(const std::tm& local_time, Game game, unsigned counter) {
  std::array<char, 32> stamp{};
  // Only the length that strftime returns is used, so the stamp is exactly the text it wrote,
  // without the null terminator.
  const std::size_t length =
      std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H-%M", &local_time);
  std::string name =
      fmt::format("session_{}_{}", std::string_view(stamp.data(), length), display_name(game));
  if (counter > 0) name += fmt::format("_{}", counter);
  return name + ".jsonl.gz";
}

WritableFileForSession::WritableFileForSession(GzipWriter writer, fs::path path)
    : writer_(std::move(writer)), path_(std::move(path)) {}

// A writer already finished, or moved from (it then has no Impl), reports finished(), so no stream
// is finished twice.
WritableFileForSession::~WritableFileForSession() {
  if (writer_.finished()) return;
  recorder_log->info("flushing WritableFileForSession");
  finish(writer_);
}

std::expected<WritableFileForSession, std::string> create_session_file(const fs::path& folder,
                                                                       const SessionInfo& session,
                                                                       const LocalTimeNow& now) {
  std::error_code folder_error;
  // create_directories reports no error when the folder already exists.
  fs::create_directories(folder, folder_error);
  if (folder_error) {
    return std::unexpected(
        fmt::format("Failed to create recordings folder {}: {}", folder, folder_error.message()));
  }
  // Counters 0 through kLastCounter are tried in order, and each try calls now() again. Only
  // file_exists moves on to the next counter; any other error ends the search.
  for (unsigned counter = 0; counter <= kLastCounter; ++counter) {
    fs::path path = folder / recording_file_name(now(), session.game, counter);
    auto created = create_exclusively(path);
    if (!created) {
      if (created.error() == std::errc::file_exists) continue;
      return std::unexpected(
          fmt::format("Failed to create telemetry file {}: {}", path, created.error().message()));
    }
    // The session's JSON is the first line of every recording, ahead of any car states.
    WritableFileForSession file(GzipWriter(std::move(*created), GzipHeader{}), std::move(path));
    write_line(file.writer(), to_json(session));
    recorder_log->info("Recording session to \"{}\"", logged_path(file.path()));
    return file;
  }
  return std::unexpected(
      fmt::format("Failed to create telemetry file in {}: every name for {} is taken", folder,
                  display_name(session.game)));
}

void flush_session_file(std::optional<WritableFileForSession>& slot) {
  // The slot is emptied before finishing, so it reads empty even if finish fails. Because finish
  // releases the file, the local copy's destructor does not finish it again.
  std::optional<WritableFileForSession> file = std::exchange(slot, std::nullopt);
  if (file) finish(file->writer());
}

void recorder_thread_main(RecorderStopChannel::Receiver stop,
                          concurrency::Broadcast<TelemetryMessage>::Receiver telemetry,
                          fs::path folder, std::optional<SessionInfo> session, LocalTimeNow now,
                          RecorderTiming timing) {
  Recorder recorder(std::move(stop), std::move(telemetry), std::move(folder), std::move(now),
                    timing);
  // The thread's top: a failure ends this recording (its open file is finished on the way out),
  // not the program.
  try {
    // A session already running when the recorder starts gets its file before any message is read.
    if (session) recorder.open(*session);
    recorder.run();
  } catch (const std::exception& failure) {
    recorder_log->critical("Recorder thread failed: {}", failure.what());
  }
}

}  // namespace telemetry
