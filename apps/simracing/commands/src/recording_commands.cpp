// get_game_id, start_telemetry_recording, stop_telemetry_recording.
#include <chrono>
#include <ostream>
#include <system_error>
#include <thread>

#include "command_bodies.hpp"
#include "concurrency/thread.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "telemetry/car_state_json.hpp"

namespace commands {
namespace {

using namespace std::chrono_literals;

logging::Target& recording_log = logging::targets::app_lib_ui_commands;

// Longest wait for a stopped recorder to finish its file. It looks at its stop channel at least
// every 100 ms; the rest is finishing the gzip stream.
constexpr auto kRecorderStopLimit = 2s;

// Stops the recorder that runs, if any, and waits (bounded) until it has finished its file: the
// recorder drops its stop receiver when it ends, and from then on a send fails. A repeated stop
// message changes nothing for a recorder that is stopping.
void stop_recorder(app::RecorderState& state) {
  auto sender = std::exchange(state.stop_sender, std::nullopt);
  if (!sender) return;
  const auto give_up = std::chrono::steady_clock::now() + kRecorderStopLimit;
  while (sender->send(telemetry::StopRecording{}) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace

CommandResult get_game_id(const RecordingContext& context) {
  return context.app_state->with([&](std::optional<app::AppState>& state) -> CommandResult {
    if (!state || !state->setup) return reject("App no ready");
    const auto session = context.provider ? context.provider->current_session() : std::nullopt;
    if (!session) return reject("No session info");
    return nlohmann::json(std::string(telemetry::json_name(session->game)));
  });
}

CommandResult start_telemetry_recording(const RecordingContext& context) {
  return context.app_state->with([&](std::optional<app::AppState>& app_state) -> CommandResult {
    if (!app_state || !app_state->setup || !context.recorder || !context.provider) {
      *context.out << "App not ready" << std::endl;
      return reject("App no ready");
    }
    return context.recorder->with(
        [&](std::optional<app::RecorderState>& recorder) -> CommandResult {
          if (!recorder || !recorder->broadcast) return reject("App no ready");
          const auto session = context.provider->current_session();
          // One recorder at a time: the running one finishes its file before the next starts, so
          // no recorder is ever left running without a way to stop it.
          stop_recorder(*recorder);
          std::error_code error;
          std::filesystem::create_directories(recorder->recordings_folder, error);
          if (error) return reject(error.message());
          auto [stop_sender, stop_receiver] = telemetry::RecorderStopChannel::create();
          try {
            // The recorder ends on its own when stopped; nobody joins it.
            concurrency::start_thread("recorder", [stop = std::move(stop_receiver),
                                                   telemetry =
                                                       recorder->broadcast->subscribe_telemetry(),
                                                   folder = recorder->recordings_folder,
                                                   session]() mutable {
              telemetry::recorder_thread_main(std::move(stop), std::move(telemetry), folder,
                                              session);
            }).detach();
          } catch (const std::system_error& failure) {
            return reject(failure.code().message());
          }
          recorder->stop_sender = std::move(stop_sender);
          const std::string file_path = recorder->recordings_folder.string();
          recording_log->info("Started telemetry recording: {}",
                              json::debug_excerpt(file_path, json::path_excerpt_bytes));
          return nlohmann::json{{"file_path", file_path}};
        });
  });
}

CommandResult stop_telemetry_recording(RecorderStateSlot& recorder) {
  recorder.with([](std::optional<app::RecorderState>& state) {
    if (state) stop_recorder(*state);
  });
  return answer_null();
}

}  // namespace commands
