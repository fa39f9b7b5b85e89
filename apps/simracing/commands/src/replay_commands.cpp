// start_telemetry_replay, stop_telemetry_replay, effect_profile_test.
#include <algorithm>
#include <chrono>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "logging/targets.hpp"
#include "telemetry/builtin_recordings.hpp"

namespace commands {
namespace {

logging::Target& replay_log = logging::targets::app_lib_ui_commands;

// The longest the answer waits for the replay thread to read a recording's first lines, which
// takes it a few milliseconds.
constexpr auto kReplayCheckBound = std::chrono::seconds(5);

// Opens the picked recording and hands it to the replay thread, answering once its first lines
// have been read: a pick that is no recording is refused with the reason. Runs on the dialog's
// worker, never on the main thread.
shell::CommandResult replay_picked(const telemetry::ReplayController& replay,
                                   const std::optional<std::filesystem::path>& picked) {
  if (!picked) {
    replay_log->info("No file selected");
    replay_log->error("Failed to get file path: No file selected");
    return reject("Failed to get file path");
  }
  const std::string logged = telemetry::logged_path(*picked);
  replay_log->info("Selected file: \"{}\"", logged);
  replay_log->info("{}", logged);
  auto file = telemetry::open_replay_file(*picked);
  if (!file) {
    replay_log->error("Failed to open file: {}", file.error());
    return reject("Failed to open file: " + file.error());
  }
  if (auto started = replay.start_replay_checked(std::move(*file), kReplayCheckBound); !started) {
    return reject(started.error());
  }
  return nlohmann::json{{"file_path", picked->string()}};
}

}  // namespace

void start_telemetry_replay(const Files& files, shell::DialogService& dialogs,
                            const telemetry::ReplayController& replay, shell::Reply reply) {
  const auto folder = files.recordings_folder();
  if (!folder) {
    replay_log->error("Failed to get telemetry path: {}", folder.error());
    reply(reject("Failed to get telemetry path"));
    return;
  }
  replay_log->info("Telemetry path: {}", telemetry::logged_path(*folder));
  shell::FileDialogRequest request;
  request.start_folder = *folder;
  // The answer comes when the user has chosen; the main thread does not wait for it.
  dialogs.pick_file(std::move(request), [replay, reply = std::move(reply)](auto picked) {
    reply(replay_picked(replay, picked));
  });
}

CommandResult stop_telemetry_replay(const telemetry::ReplayController& replay) {
  if (auto stopped = replay.stop_replay(); !stopped) return reject(stopped.error());
  return answer_null();
}

CommandResult effect_profile_test(const telemetry::ReplayController& replay,
                                  const std::string& file_name) {
  std::string name = file_name + ".jsonl.gz";
  std::replace(name.begin(), name.end(), '\\', '/');
  const auto recording = telemetry::find_builtin_recording(name);
  if (!recording) return reject("Failed to get file");
  if (auto started =
          replay.start_replay({telemetry::EmbeddedFile{recording->file_name, recording->bytes}});
      !started) {
    return reject(started.error());
  }
  return answer_null();
}

}  // namespace commands
