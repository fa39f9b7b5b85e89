#include <fmt/format.h>

#include <system_error>

#include "recorder_files.hpp"
#include "telemetry/replay.hpp"

namespace telemetry {

std::expected<File, std::string> open_replay_file(const std::filesystem::path& path) {
  auto handle = open_for_reading(path);
  if (!handle) return std::unexpected(handle.error().message());
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path, size_error);
  return File{path, std::move(*handle), size_error ? 0 : size};
}

std::string debug_text(const StartReplayCommand& command) {
  const auto content = std::visit(
      [](const auto& data) {
        using Data = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<Data, File>) {
          return fmt::format("File(\"{}\", {} bytes)", data.path.string(), data.size);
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
  if (!sender_.send(std::move(command)))
    return std::unexpected(std::string("Replay thread is not running"));
  return {};
}

std::expected<void, std::string> ReplayController::stop_replay() const {
  if (!sender_.send(StopReplayCommand{}))
    return std::unexpected(std::string("Replay thread is not running"));
  return {};
}

}  // namespace telemetry
