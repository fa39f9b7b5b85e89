#pragma once

#include <chrono>
#include <ctime>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "concurrency/broadcast.hpp"
#include "concurrency/channel.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/gzip_writer.hpp"

namespace telemetry {

// The stop signal of a recorder thread. Dropping every sender stops the recorder too.
struct StopRecording {};
using RecorderStopChannel = concurrency::Channel<StopRecording>;

// The local date and time used in recording file names; tests pass a fixed one.
using LocalTimeNow = std::function<std::tm()>;
std::tm local_time_now();

// "session_<%Y-%m-%d_%H-%M>_<game display name>[_<counter>].jsonl.gz"; counter 0 has no suffix.
std::string recording_file_name(const std::tm& local_time, Game game, unsigned counter);

// One recording file being written: a gzip member whose text is one JSON line per record.
// Destroying an unfinished one finishes it (trailer written, file closed).
class WritableFileForSession {
 public:
  WritableFileForSession(GzipWriter writer, std::filesystem::path path);
  WritableFileForSession(WritableFileForSession&&) noexcept = default;
  WritableFileForSession& operator=(WritableFileForSession&&) noexcept = default;
  ~WritableFileForSession();

  const std::filesystem::path& path() const { return path_; }
  GzipWriter& writer() { return writer_; }

 private:
  GzipWriter writer_;
  std::filesystem::path path_;
};

// Names and creates a new recording file in `folder` (made when missing) and writes the
// session's header line. Never overwrites: a taken name moves on to the next counter suffix.
std::expected<WritableFileForSession, std::string> create_session_file(
    const std::filesystem::path& folder, const SessionInfo& session,
    const LocalTimeNow& now = local_time_now);

// Finishes and closes the open file of `slot`, if any; the slot is empty afterwards.
void flush_session_file(std::optional<WritableFileForSession>& slot);

struct RecorderTiming {
  // Longest wait for telemetry before the stop channel is looked at again.
  std::chrono::milliseconds stop_check = std::chrono::milliseconds(100);
  // Longest time written text may stay in memory before it is pushed to the file.
  std::chrono::milliseconds sync_interval = std::chrono::seconds(1);
};

// The body of one recorder thread: records every session of the broadcast into a file of its
// own until a stop signal arrives, every stop sender is gone or the broadcast closes. With a
// `session` running at the start, its file is created at once.
void recorder_thread_main(RecorderStopChannel::Receiver stop,
                          concurrency::Broadcast<TelemetryMessage>::Receiver telemetry,
                          std::filesystem::path folder, std::optional<SessionInfo> session,
                          LocalTimeNow now = local_time_now, RecorderTiming timing = {});

}  // namespace telemetry
