// The game, recording and replay commands with the real replay thread and provider: the built-in
// recordings stand in for a running game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command_harness.hpp"
#include "concurrency/testing/eventually.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/gzip_writer.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"

namespace commands::testing {
namespace {

using concurrency::testing::eventually;

// The text lines of a finished recording; nothing when it is not a complete gzip member.
std::optional<std::vector<std::string>> recording_lines(const std::filesystem::path& path) {
  // A file that cannot be opened as a recording yields nothing, just like an incomplete one.
  auto file = telemetry::open_replay_file(path);
  if (!file) return std::nullopt;
  telemetry::GzipLineReader reader(telemetry::file_input(std::move(file->handle)));
  std::vector<std::string> lines;
  std::string line;
  // A read error, such as a gzip member with no end, gives nullopt. A read of 0 bytes is the
  // normal end. Each line keeps its newline (see the header check further down).
  while (true) {
    auto read = reader.read_line(line);
    if (!read) return std::nullopt;
    if (*read == 0) return lines;
    lines.push_back(line);
  }
}

// Sorted by path, so that indexes stay stable between calls. The list is empty while the folder
// does not exist yet.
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
    // The controller is copied into a shared pointer so it can be registered with the harness. The
    // replay's source is then moved into the provider as its only source.
    controller_ = std::make_shared<telemetry::ReplayController>(replay.controller);
    replay_thread_ = std::move(replay.thread);
    std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
    sources.push_back(std::move(replay.source));
    provider_ = std::make_shared<telemetry::TelemetryProvider>(
        std::move(sources), telemetry::ProviderOptions{std::chrono::milliseconds(50)});
    // The recorder state starts with no recorder running, the recordings folder and the provider
    // the recorder will read from.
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
  // Declared last, so it is destroyed first (stop requested, then joined), before the controller
  // and provider pointers held here are released.
  std::jthread replay_thread_;
};

TEST(TelemetryCommands, GetGameIdAnswersTheRunningGame) {
  Harness harness(false);
  TelemetrySetUp set_up(harness);
  EXPECT_EQ(harness.table.call("get_game_id"), rejected("App no ready"));
  harness.finish_set_up();
  // Set-up is finished, but no replay has announced a session yet.
  EXPECT_EQ(harness.table.call("get_game_id"), rejected("No session info"));
  // A built-in recording name starts the replay. The provider announces the session
  // asynchronously, hence the wait.
  EXPECT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Engine"}}), Json(nullptr));
  ASSERT_TRUE(eventually([&] { return set_up.replaying(); }));
  EXPECT_EQ(harness.table.call("get_game_id"), Json("ACC"));
  EXPECT_EQ(harness.table.call("stop_telemetry_replay"), Json(nullptr));
  EXPECT_TRUE(eventually([&] { return !set_up.replaying(); }));
}

TEST(TelemetryCommands, EffectProfileTestFindsBuiltInRecordingsByTheirExactName) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  // Matching is exact: a lowercase name or a name with its extension is not found, and no replay
  // starts.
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
  // The three queued answers are used in order by the three start_telemetry_replay calls: a
  // cancelled dialog, a file that does not exist, then the real recording.
  harness.dialogs().answer_next(std::nullopt);
  harness.dialogs().answer_next(harness.documents() / "gone.jsonl.gz");
  harness.dialogs().answer_next(recording);
  EXPECT_EQ(harness.table.call("start_telemetry_replay"), rejected("Failed to get file path"));
  EXPECT_EQ(harness.table.call("start_telemetry_replay"),
            rejected("Failed to open file: No such file or directory"));
  EXPECT_FALSE(set_up.replaying());
  EXPECT_EQ(harness.table.call("start_telemetry_replay"),
            Json({{"file_path", recording.string()}}));
  EXPECT_TRUE(eventually([&] { return set_up.replaying(); }));
  // Once the replay has been started with the recording, open_folder on its path answers null.
  EXPECT_EQ(harness.table.call("open_folder", {{"path", recording.string()}}), Json(nullptr));

  // Every dialog the replay command opened starts in the recordings folder, with no title and no
  // filters.
  for (const auto& request : harness.dialogs().requests()) {
    EXPECT_EQ(request.start_folder, TelemetrySetUp::recordings_folder(harness));
    EXPECT_EQ(request.title, "");
    EXPECT_TRUE(request.filters.empty());
  }
}

// A missing recording fails the expectation and gives an empty string, so the caller still gets a
// value.
std::string builtin_bytes(std::string_view name) {
  const auto recording = telemetry::find_builtin_recording(name);
  EXPECT_TRUE(recording.has_value()) << name;
  if (!recording) return {};
  return std::string(reinterpret_cast<const char*>(recording->bytes.data()),
                     recording->bytes.size());
}

void write_gzip(const std::filesystem::path& path, std::string_view text) {
  // ASSERT here only returns from this helper, not from the calling test. finish writes the gzip
  // end and trailer.
  telemetry::GzipWriter writer(telemetry::UniqueFile(std::fopen(path.c_str(), "wb")), {});
  ASSERT_TRUE(writer.write(text).has_value());
  ASSERT_TRUE(writer.finish().has_value());
}

TEST(TelemetryCommands, StartTelemetryReplayRefusesAPickThatIsNoRecordingWithTheReason) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  const auto folder = harness.documents() / "picks";
  // A folder that carries a recording's name.
  std::filesystem::create_directories(folder / "folder.jsonl.gz");
  const std::string engine = builtin_bytes("Engine.jsonl.gz");
  std::string corrupt = engine;
  // Bytes 10 to 59 are overwritten. The 10-byte fixed gzip header stays intact, so the failure
  // comes from inflating the body.
  std::fill(corrupt.begin() + 10, corrupt.begin() + 60, '\xff');
  write_file(folder / "corrupt.jsonl.gz", corrupt);
  // Only the first 40 bytes of a valid recording are kept.
  write_file(folder / "truncated.jsonl.gz", engine.substr(0, 40));
  write_file(folder / "empty.jsonl.gz", "");
  std::string random(4096, '\0');
  // A repeatable byte pattern that is not gzip data.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 7919 % 251);
  write_file(folder / "random.jsonl.gz", random);
  // This is valid gzip, but its first line is not JSON.
  write_gzip(folder / "text.jsonl.gz", "hello\n");
  // A valid header line followed by no car state.
  write_gzip(folder / "header only.jsonl.gz", "{\"game\":\"ACC\",\"telemetry_version\":0}\n");
  // Nobody ever writes to this FIFO, so opening it for reading would block if it were tried.
  ASSERT_EQ(::mkfifo((folder / "fifo.jsonl.gz").c_str(), 0600), 0);

  struct Case {
    std::filesystem::path pick;
    std::string rejection;
  };
  const std::string not_read = "Failed to read header (first line): ";
  // /dev/zero is refused before any read. /proc/self/mem passes the open check, but its first read
  // fails with an I/O error.
  const std::vector<Case> cases{
      {folder / "corrupt.jsonl.gz", not_read + "invalid literal/length code"},
      {folder / "truncated.jsonl.gz", not_read + "unexpected end of gzip data"},
      {folder / "empty.jsonl.gz", not_read + "unexpected end of gzip data"},
      {folder / "random.jsonl.gz", not_read + "incorrect header check"},
      {folder / "text.jsonl.gz",
       "Failed to parse header: syntax error while parsing value - invalid literal; last read: "
       "'h' at line 1 column 1"},
      {folder / "header only.jsonl.gz",
       "Failed to read first telemetry line: the recording holds no car state"},
      {folder / "folder.jsonl.gz", "Failed to open file: not a regular file"},
      {folder / "fifo.jsonl.gz", "Failed to open file: not a regular file"},
      {"/dev/zero", "Failed to open file: not a regular file"},
      {"/proc/self/mem", not_read + "Input/output error"},
  };
  logging::testing::LogCapture log(logging::targets::telemetry_source_replay);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    harness.dialogs().answer_next(c.pick);
    const auto began = std::chrono::steady_clock::now();
    const auto answer = harness.table.call("start_telemetry_replay");
    EXPECT_EQ(answer, rejected(c.rejection)) << (answer ? *answer : answer.error()).dump();
    // Each refusal must come within a second, so neither the FIFO nor /dev/zero held the call.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  }
  // What the replay thread read it said in its log too.
  EXPECT_EQ(log.count(not_read + "unexpected end of gzip data"), 2u);
  // The truncated and the empty file both produce this text, one log line each.
  EXPECT_FALSE(set_up.replaying());

  // A recording cut in its body begins, and says why it ended.
  const auto cut = folder / "cut.jsonl.gz";
  {
    telemetry::GzipWriter writer(telemetry::UniqueFile(std::fopen(cut.c_str(), "wb")), {});
    // A header and five car states, which is enough for the replay to begin.
    std::string text = "{\"game\":\"ACC\",\"telemetry_version\":0}\n";
    telemetry::CarState state;
    state.ms_since_last_update = 10;
    for (int i = 0; i < 5; ++i) text += telemetry::to_json(state) + "\n";
    ASSERT_TRUE(writer.write(text).has_value());
    // The sync flush makes everything written so far decodable without ending the gzip member.
    ASSERT_TRUE(writer.sync_flush().has_value());
    // The copy is taken while the writer is still open. The writer then finishes the original when
    // the scope ends.
    write_file(folder / "cut copy", read_file(cut));  // no end and no trailer
  }
  // The unfinished copy replaces the finished file, so the recording breaks off in its body.
  std::filesystem::rename(folder / "cut copy", cut);
  logging::testing::LogCapture provider_log(logging::targets::telemetry_provider);
  harness.dialogs().answer_next(cut);
  // The header and the first states can be read, so the replay starts. The read error comes later,
  // through the provider, and is logged once.
  EXPECT_EQ(harness.table.call("start_telemetry_replay"), Json({{"file_path", cut.string()}}));
  EXPECT_TRUE(eventually([&] {
    return provider_log.count(
               "Error getting telemetry: ClientGoneAway - Error reading line: unexpected end of "
               "gzip data") == 1;
  }));
}

// A picked file's name reaches the log escaped: it cannot add a line of its own.
TEST(TelemetryCommands, StartTelemetryReplayLogsThePickedPathEscaped) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  // Besides a newline, the name holds an ESC sequence that clears a terminal, and a carriage
  // return.
  const auto recording = harness.documents() /
                         "x\n[2026-01-01T00:00:00.000 critical app_lib] forged\x1b[2J\r.jsonl.gz";
  write_file(recording, builtin_bytes("Engine.jsonl.gz"));
  logging::testing::LogCapture log({logging::targets::app_lib_ui_commands.name(),
                                    logging::targets::telemetry_source_replay.name()});
  harness.dialogs().answer_next(recording);
  EXPECT_EQ(harness.table.call("start_telemetry_replay"),
            Json({{"file_path", recording.string()}}));

  const std::string escaped_name =
      "x\\n[2026-01-01T00:00:00.000 critical app_lib] forged\\u{1b}[2J\\r.jsonl.gz";
  std::size_t naming = 0;
  for (const auto& text : log.texts()) {
    // No logged text may hold a raw newline, carriage return or ESC.
    EXPECT_EQ(text.find_first_of("\n\r\x1b"), std::string::npos) << text;
    naming += text.find(escaped_name) != std::string::npos ? 1 : 0;
  }
  // "Selected file", the path alone, and the replay thread's Start.
  EXPECT_EQ(naming, 3u);
}

// So does the folder the dialog starts in, whose name comes from the environment.
TEST(TelemetryCommands, StartTelemetryReplayLogsTheRecordingsFolderEscaped) {
  Harness harness(true, "x\n[2026-01-01T00:00:00.000 critical app_lib] forged\x1b[2J");
  TelemetrySetUp set_up(harness);
  logging::testing::LogCapture log(logging::targets::app_lib_ui_commands);
  harness.dialogs().answer_next(std::nullopt);
  EXPECT_EQ(harness.table.call("start_telemetry_replay"), rejected("Failed to get file path"));
  // The expected path is documents() with the forged segment in escaped form, then telemetry.
  const std::string escaped =
      (harness.documents() / "x\\n[2026-01-01T00:00:00.000 critical app_lib] forged\\u{1b}[2J" /
       "telemetry")
          .string();
  EXPECT_EQ(log.count("Telemetry path: " + escaped), 1u);
  for (const auto& text : log.texts()) {
    EXPECT_EQ(text.find_first_of("\n\r\x1b"), std::string::npos) << text;
  }
}

TEST(TelemetryCommands, StartTelemetryRecordingBeforeSetUpPrintsOneTextAndRejectsWithTheOther) {
  Harness harness(false);
  TelemetrySetUp set_up(harness);
  // The rejection reads "App no ready", while standard output gets "App not ready". A stop before
  // set-up still answers null.
  EXPECT_EQ(harness.table.call("start_telemetry_recording"), rejected("App no ready"));
  EXPECT_EQ(harness.out(), "App not ready\n");
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
}

TEST(TelemetryCommands, ARecordingOfAReplayedSessionReplaysAsTheSameCarStates) {
  Harness harness;
  TelemetrySetUp set_up(harness);
  const auto folder = TelemetrySetUp::recordings_folder(harness);
  // The folder must not exist yet, so that the start is seen to create it.
  ASSERT_FALSE(std::filesystem::exists(folder));
  ASSERT_EQ(harness.table.call("effect_profile_test", {{"fileName", "Engine"}}), Json(nullptr));
  // Recording begins only once car states flow from the replay, so the file gets body lines.
  ASSERT_TRUE(car_states_flow(set_up.provider().subscribe_telemetry()));

  // The folder is made when missing; the answer names the folder, not the file.
  EXPECT_EQ(harness.table.call("start_telemetry_recording"),
            Json({{"file_path", folder.string()}}));
  // 600 ms gives enough states for more than ten lines.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));

  // The stop answered once the file was finished.
  const auto files = files_in(folder);
  ASSERT_EQ(files.size(), 1u);
  // The file name ends with the game's full name.
  EXPECT_TRUE(files[0].filename().string().ends_with("_Assetto Corsa Competizione.jsonl.gz"));
  const auto lines = recording_lines(files[0]);
  ASSERT_TRUE(lines.has_value());
  ASSERT_GT(lines->size(), 10u);
  // The first line is the header, and it keeps its newline.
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
  // A second start while the first recorder is still running.
  ASSERT_TRUE(harness.table.call("start_telemetry_recording").has_value());
  // The first recorder has stopped and finished its file before the second began.
  ASSERT_TRUE(eventually([&] { return files_in(folder).size() == 2; }));
  const auto files = files_in(folder);
  // This read must succeed, which shows the first file is already a complete gzip member.
  const auto first = recording_lines(files[0]);
  ASSERT_TRUE(first.has_value()) << files[0];
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // After 300 ms the first file must read back identically; the first recorder wrote nothing more.
  EXPECT_EQ(recording_lines(files[0]), first) << "the first recorder went on writing";

  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
  EXPECT_TRUE(recording_lines(files[1]).has_value());
  // A stop with no recorder running still answers null.
  EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
}

}  // namespace
}  // namespace commands::testing
