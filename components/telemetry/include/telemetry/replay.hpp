#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "concurrency/channel.hpp"
#include "telemetry/gzip_writer.hpp"
#include "telemetry/source.hpp"

namespace telemetry {

// A recording file opened for a replay.
struct File {
  std::filesystem::path path;
  UniqueFile handle;
  std::uintmax_t size = 0;
};

// A recording's path as log lines show it: in the debug form without quotes (json/quoted.hpp), so
// that a file name cannot add a line, and cut after 4096 bytes, more than any path the system
// opens.
std::string logged_path(const std::filesystem::path& path);

// Opens `path` for a replay; the error is the system's text.
std::expected<File, std::string> open_replay_file(const std::filesystem::path& path);

// The bytes of a built-in recording; they live as long as the program.
struct EmbeddedFile {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

using ReplayData = std::variant<File, EmbeddedFile>;

// Whether a Start began its replay, or why it did not.
using ReplayOutcome = std::expected<void, std::string>;

struct StartReplayCommand {
  ReplayData fd;
  // Told the outcome once the recording's first lines have been read; none when nobody waits.
  std::optional<concurrency::Oneshot<ReplayOutcome>::Sender> outcome = std::nullopt;
};
struct StopReplayCommand {};

using ReplayCommand = std::variant<StartReplayCommand, StopReplayCommand>;

// "StartReplayCommand { fd: File(\"<path>\", <size> bytes) }", or EmbeddedFile with its name:
// what the replay thread logs for a Start.
std::string debug_text(const StartReplayCommand& command);

// Sends commands to the replay thread; copies share the thread. Both calls return at once.
class ReplayController {
 public:
  explicit ReplayController(concurrency::Channel<ReplayCommand>::Sender sender);

  // Fail when the replay thread no longer runs.
  std::expected<void, std::string> start_replay(StartReplayCommand command) const;
  std::expected<void, std::string> stop_replay() const;

  // Starts a replay of `data` and waits until the replay thread has read the recording's first
  // lines: fails with the reason when the replay did not begin (the recording does not read, the
  // replay thread no longer runs, or it did not answer within `bound`). It waits for the replay
  // thread, so never on the main thread.
  ReplayOutcome start_replay_checked(ReplayData data, std::chrono::milliseconds bound) const;

 private:
  concurrency::Channel<ReplayCommand>::Sender sender_;
};

struct ReplayShared;

// The replay as a telemetry source: it reports the session of the recording being replayed and
// reads its car states, one line per fetch, paced as the recorded session went.
class ReplaySource final : public TelemetrySource {
 public:
  explicit ReplaySource(std::shared_ptr<ReplayShared> shared);
  ~ReplaySource() override;

  std::string_view kind_text() const override { return "Replay"; }
  bool is_live() const override { return false; }
  logging::Target& log_target() const override;
  SessionSlot& session_slot() override;
  std::unique_ptr<SessionReader> open_session() override;

 private:
  std::shared_ptr<ReplayShared> shared_;
};

// How long the replay thread may look for a recording's first car state past lines that hold
// values that are not numbers, before it refuses the recording. It stops sooner when nobody waits
// for the answer any more.
struct ReplayCheckBounds {
  std::size_t skipped_lines = 100'000;
  std::chrono::milliseconds time = std::chrono::seconds(2);
};

// The replay controller, its source (for the provider's list) and the replay thread. Destroying
// the thread handle stops and joins the thread.
struct Replay {
  ReplayController controller;
  std::unique_ptr<ReplaySource> source;
  std::jthread thread;
};

Replay build_replay(ReplayCheckBounds check_bounds = {});

}  // namespace telemetry
