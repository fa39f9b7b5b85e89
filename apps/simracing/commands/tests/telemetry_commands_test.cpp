// The game, recording and replay commands with the real replay thread and provider: the built-in
// recordings stand in for a running game.
#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "concurrency/testing/eventually.hpp"
#include "logging/testing/log_capture.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"

namespace commands::testing {
namespace {

using concurrency::testing::eventually;

// The text lines of a finished recording; nothing when it is not a complete gzip member.
std::optional<std::vector<std::string>> recording_lines(const std::filesystem::path& path) {
  auto file = telemetry::open_replay_file(path);
  if (!file) return std::nullopt;
  telemetry::GzipLineReader reader(telemetry::file_input(std::move(file->handle)));
  std::vector<std::string> lines;
  std::string line;
  while (true) {
    auto read = reader.read_line(line);
    if (!read) return std::nullopt;
    if (*read == 0) return lines;
    lines.push_back(line);
  }
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// What a successful set-up registers for these commands: a provider whose only source is the
// replay, the replay controller and the recorder state.
class TelemetrySetUp {
 public:
  explicit TelemetrySetUp(Harness& harness) : harness_(harness) {
    telemetry::Replay replay = telemetry::build_replay();
    controller_ = std::make_shared<telemetry::ReplayController>(replay.controller);
    replay_thread_ = std::move(replay.thread);
    std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
    sources.push_back(std::move(replay.source));
    provider_ = std::make_shared<telemetry::TelemetryProvider>(
        std::move(sources), telemetry::ProviderOptions{std::chrono::milliseconds(50)});
    harness.manage(std::make_shared<app::RecorderStateSlot>(
        app::RecorderState{std::nullopt, recordings_folder(harness), provider_}));
    harness.manage(controller_);
    harness.manage(provider_);
  }
  // A recorder still running (a test that failed half-way) is stopped before the program goes.
  ~TelemetrySetUp() { harness_.table.call("stop_telemetry_recording"); }
  TelemetrySetUp(const TelemetrySetUp&) = delete;
  TelemetrySetUp& operator=(const TelemetrySetUp&) = delete;

  static std::filesystem::path recordings_folder(const Harness& harness) {
    return harness.data() / "telemetry";
  }
  const telemetry::TelemetryProvider& provider() const { return *provider_; }
  // The provider announced the replay's session.
  bool replaying() const { return provider_->current_session().has_value(); }

 private:
  Harness& harness_;
  std::shared_ptr<telemetry::ReplayController> controller_;
  std::shared_ptr<telemetry::TelemetryProvider> provider_;
  std::jthread replay_thread_;
};

TEST(TelemetryCommands, GetGameIdAnswersTheRunningGame) {
  Harness harness(false);
  TelemetrySetUp set_up(harness);
  EXPECT_EQ(harness.table.call("get_game_id"), rejected("App no ready"));
  harness.finish_set_up();
  EXPECT_EQ(harness.table.call("get_game_id"), rejected("No session info"));
  EXPECT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Engine"}}), Json(nullptr));
  ASSERT_TRUE(eventually([&] { return set_up.replaying(); }));
  EXPECT_EQ(harness.table.call("get_game_id"), Json("ACC"));
  EXPECT_EQ(harness.table.call("stop_telemetry_replay"), Json(nullptr));
  EXPECT_TRUE(eventually([&] { return !set_up.replaying(); }));
}

TEST(TelemetryCommands, EffectProfileTestFindsBuiltInRecordingsByTheirExactName) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  EXPECT_EQ(harness.table.call("effect_profile_test", {{"fileName", "engine"}}),
            rejected("Failed to get file"));
  EXPECT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Road Feel.jsonl"}}),
            rejected("Failed to get file"));
  EXPECT_FALSE(set_up.replaying());
  EXPECT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Road Feel"}}), Json(nullptr));
  EXPECT_TRUE(eventually([&] { return set_up.replaying(); }));
}

TEST(TelemetryCommands, StartTelemetryReplayAnswersOnceTheUserHasPicked) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  const auto recording = harness.documents() / "Engine.jsonl.gz";
  const auto engine = telemetry::find_builtin_recording("Engine.jsonl.gz");
  ASSERT_TRUE(engine.has_value());
  write_file(recording, std::string(reinterpret_cast<const char*>(engine->bytes.data()),
                                    engine->bytes.size()));

  // The file manager shows the recording once the page has been told of it, not before.
  EXPECT_NE(harness.table.call("open_folder", {{"path", recording.string()}}), Json(nullptr));
  harness.dialogs().answer_next(std::nullopt);
  harness.dialogs().answer_next(harness.documents() / "gone.jsonl.gz");
  harness.dialogs().answer_next(recording);
  EXPECT_EQ(harness.table.call("start_telemetry_replay"), rejected("Failed to get file path"));
  EXPECT_EQ(harness.table.call("start_telemetry_replay"), rejected("Failed to open file"));
  EXPECT_FALSE(set_up.replaying());
  EXPECT_EQ(harness.table.call("start_telemetry_replay"),
            Json({{"file_path", recording.string()}}));
  EXPECT_TRUE(eventually([&] { return set_up.replaying(); }));
  EXPECT_EQ(harness.table.call("open_folder", {{"path", recording.string()}}), Json(nullptr));

  for (const auto& request : harness.dialogs().requests()) {
    EXPECT_EQ(request.start_folder, TelemetrySetUp::recordings_folder(harness));
    EXPECT_EQ(request.title, "");
    EXPECT_TRUE(request.filters.empty());
  }
}

TEST(TelemetryCommands, StartTelemetryRecordingBeforeSetUpPrintsOneTextAndRejectsWithTheOther) {
  Harness harness(false);
  TelemetrySetUp set_up(harness);
  EXPECT_EQ(harness.table.call("start_telemetry_recording"), rejected("App no ready"));
  EXPECT_EQ(harness.out(), "App not ready\n");
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
}

TEST(TelemetryCommands, ARecordingOfAReplayedSessionReplaysAsTheSameCarStates) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  const auto folder = TelemetrySetUp::recordings_folder(harness);
  ASSERT_FALSE(std::filesystem::exists(folder));
  ASSERT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Engine"}}), Json(nullptr));
  ASSERT_TRUE(car_states_flow(set_up.provider().subscribe_telemetry()));

  // The folder is made when missing; the answer names the folder, not the file.
  EXPECT_EQ(harness.table.call("start_telemetry_recording"),
            Json({{"file_path", folder.string()}}));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));

  // The stop answered once the file was finished.
  const auto files = files_in(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().ends_with("_Assetto Corsa Competizione.jsonl.gz"));
  const auto lines = recording_lines(files[0]);
  ASSERT_TRUE(lines.has_value());
  ASSERT_GT(lines->size(), 10u);
  EXPECT_EQ((*lines)[0], "{\"game\":\"ACC\",\"telemetry_version\":0}\n");
  for (std::size_t i = 1; i < lines->size(); ++i) {
    EXPECT_TRUE(telemetry::car_state_from_json((*lines)[i]).has_value()) << (*lines)[i];
  }
}

TEST(TelemetryCommands, ASecondStartFinishesTheFirstRecordingAndStopEndsTheSecond) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  const auto folder = TelemetrySetUp::recordings_folder(harness);
  ASSERT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Gearshift"}}), Json(nullptr));
  ASSERT_TRUE(car_states_flow(set_up.provider().subscribe_telemetry()));

  ASSERT_TRUE(harness.table.call("start_telemetry_recording").has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(harness.table.call("start_telemetry_recording").has_value());
  // The first recorder has stopped and finished its file before the second began.
  ASSERT_TRUE(eventually([&] { return files_in(folder).size() == 2; }));
  const auto files = files_in(folder);
  const auto first = recording_lines(files[0]);
  ASSERT_TRUE(first.has_value()) << files[0];
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(recording_lines(files[0]), first) << "the first recorder went on writing";

  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
  EXPECT_TRUE(recording_lines(files[1]).has_value());
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
}

}  // namespace
}  // namespace commands::testing
