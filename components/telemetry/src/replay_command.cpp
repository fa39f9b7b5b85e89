/*
 * Handles the control side of replays. It opens recordings for replay, describes commands for
 * logs, and sends start and stop commands over a channel to the replay thread.
 * start_replay_checked attaches a oneshot reply to the command and waits a bounded time for the
 * replay thread's outcome.
 */
#include <fmt/format.h>

#include "json/quoted.hpp"
#include "platform/read_file.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {

std::string logged_path(const std::filesystem::path& path) {
  return json::debug_excerpt(path.string(), json::path_excerpt_bytes);
}

std::expected<File, std::string> open_replay_file(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return std::unexpected(std::move(opened.error().message));
  // The platform handle is released into a UniqueFile, so from here the File holds the stream
  // along with its path and size.
  return File{path, UniqueFile(opened->handle.release()), opened->size};
}

std::string debug_text(const StartReplayCommand& command) {
  const auto content = std::visit(
      [](const auto& data) {
        using Data = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<Data, File>) {
          return fmt::format("File(\"{}\", {} bytes)", logged_path(data.path), data.size);
        } else {
          return fmt::format("EmbeddedFile(\"{}\", {} bytes)", data.name, data.bytes.size());
        }
      },
      command.fd);
  return fmt::format("StartReplayCommand {{ fd: {} }}", content);
}

ReplayController::ReplayController(concurrency::Channel<ReplayCommand>::Sender sender)
    : sender_(std::move(sender)) {}

std::expected<void, std::string> ReplayController::start_replay(StartReplayCommand command) const {
  // Any failed send is reported as the replay thread not running.
  if (!sender_.send(std::move(command)))
    return std::unexpected(std::string("Replay thread is not running"));
  return {};
}

ReplayOutcome ReplayController::start_replay_checked(ReplayData data,
                                                     std::chrono::milliseconds bound) const {
  // The outcome sender travels inside the command, and the replay thread answers on it.
  auto [outcome, told] = concurrency::Oneshot<ReplayOutcome>::create();
  // If the command cannot be sent, that error becomes the outcome without any wait.
  if (auto sent = start_replay({std::move(data), std::move(outcome)}); !sent) return sent;
  auto answer = told.recv_for(bound);
  if (auto* result = std::get_if<ReplayOutcome>(&answer)) return std::move(*result);
  // Closed means the outcome sender went away without answering.
  if (std::holds_alternative<concurrency::Closed>(answer)) {
    return std::unexpected(std::string("Replay thread is not running"));
  }
  // Anything else is a time-out. With a bound of 500 ms the error reads: The recording was not
  // read within 500 ms.
  return std::unexpected(fmt::format("The recording was not read within {} ms", bound.count()));
}

std::expected<void, std::string> ReplayController::stop_replay() const {
  if (!sender_.send(StopReplayCommand{}))
    return std::unexpected(std::string("Replay thread is not running"));
  return {};
}

}  // namespace telemetry
