/*
 * Tests replay: the recordings built into the program, the Replay that build_replay returns (a
 * controller, a source and a thread), the replay clock and line checks, and replay read through a
 * TelemetryProvider. A test starts a replay by sending a command through the controller. The
 * replay thread reads the header and first car state, puts the SessionInfo in the source's session
 * slot, and readers from open_session then fetch the later car states until the end of the
 * recording, a parse failure, a stop or a new start. Since the thread works on its own, tests wait
 * on the session slot or the log with eventually. Recordings are written to a temporary folder per
 * test, which is removed only after the Replay has closed its file.
 */
#include "telemetry/replay.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"
#include "replay_lines.hpp"
#include "scripted_source.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/recorder.hpp"

namespace telemetry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using concurrency::testing::eventually;

// One capture on the replay's log target for the whole binary; fixtures clear it in SetUp.
logging::testing::LogCapture& replay_log() {
  static logging::testing::LogCapture capture(logging::targets::telemetry_source_replay);
  return capture;
}

// ms_since_last_update is the recorded interval that sets the line's pace; the stamp depends on
// rpm, so each sample is distinct.
CarState sample(int rpm, double ms_since_last_update = 16.5) {
  CarState state;
  state.ms_since_last_update = ms_since_last_update;
  state.ms_since_epoch = 1714570000000 + rpm;
  state.rpm = rpm;
  state.gear = 2;
  return state;
}

// One recording line as the recorder writes it: the car state's JSON and a newline.
std::string line(const CarState& state) { return to_json(state) + "\n"; }

// The header that most recordings here start with; such a replay's session is
// SessionInfo{Game::AssettoCorsaCompetizione, 0}.
const std::string kAccHeader = "{\"game\":\"ACC\",\"telemetry_version\":0}\n";

// Like the recorder test's lines_of, but reading from bytes in memory; it stops at a clean end or
// at the first read error, which fails the test.
std::vector<std::string> decompressed_lines(std::span<const std::uint8_t> bytes) {
  GzipLineReader reader(memory_input(bytes));
  std::vector<std::string> lines;
  std::string text;
  for (;;) {
    auto read = reader.read_line(text);
    EXPECT_TRUE(read.has_value()) << read.error();
    if (!read || *read == 0) return lines;
    lines.push_back(text);
  }
}

// Index 0 is the header and is skipped; failures name the line counted from 1, as in the
// decompressed text.
std::vector<CarState> car_states(const std::vector<std::string>& lines) {
  std::vector<CarState> states;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto state = car_state_from_json(lines[i]);
    EXPECT_TRUE(state.has_value()) << "line " << i + 1;
    if (state) states.push_back(*state);
  }
  return states;
}

// --- Built-in recordings ---------------------------------------------------------------------

struct BuiltinExpectation {
  // What each built-in recording must contain, checked line by line by EachHasTheDocumentedShape.
  std::string name;
  // True when every line ends in CRLF and has ": " in it; false when no line has either.
  bool spaced;
  std::size_t car_states;
  // The sum of all intervals in seconds, checked to within 0.05.
  double seconds;
  std::pair<float, float> speed;
  std::pair<int, int> rpm;
  std::set<int> gears;
  std::size_t abs_count;
  std::set<std::uint32_t> laps;
  // Whether the two sampled wheel fields take more than 1000 distinct values over the whole
  // recording.
  bool wheels_vary;
};

// In the order builtin_recordings() must return, sorted by file name: "ABS" comes before "ACC
// Game" because 'B' sorts before 'C'.
const std::vector<BuiltinExpectation> kBuiltins = {
    {"ABS.jsonl.gz", true, 5208, 79.1, {0.0f, 214.4f}, {0, 0}, {0}, 5208, {0}, true},
    {"ACC Game.jsonl.gz",
     false,
     3348,
     51.3,
     {75.0f, 240.0f},
     {1703, 9273},
     {0, 3, 4, 5},
     2604,
     {0, 10, 11},
     true},
    {"Engine.jsonl.gz", true, 5208, 79.1, {0.0f, 0.0f}, {1730, 8607}, {0}, 0, {0}, false},
    {"Gearshift.jsonl.gz",
     true,
     5208,
     79.1,
     {0.0f, 0.0f},
     {0, 0},
     {0, 1, 2, 3, 4, 5},
     0,
     {0},
     false},
    {"Road Feel.jsonl.gz", true, 5208, 79.1, {0.0f, 0.0f}, {0, 0}, {0}, 0, {0}, true},
    {"WheelSlip.jsonl.gz", true, 5208, 79.1, {0.0f, 214.4f}, {0, 0}, {0}, 0, {0}, true},
};

TEST(BuiltinRecordings, TableIsSortedAndLookedUpByExactName) {
  const auto table = builtin_recordings();
  ASSERT_EQ(table.size(), kBuiltins.size());
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].file_name, kBuiltins[i].name);
  EXPECT_TRUE(find_builtin_recording("Road Feel.jsonl.gz").has_value());
  // Engine is the table's third entry; the same data pointer shows the lookup hands back a view of
  // the table's bytes, not another copy.
  EXPECT_EQ(find_builtin_recording("Engine.jsonl.gz")->bytes.data(), table[2].bytes.data());
  // Matching is exact: other case, a missing extension, a doubled space, an empty name and an
  // unknown name all find nothing.
  for (const char* missing :
       {"engine.jsonl.gz", "Engine", "Road  Feel.jsonl.gz", "", "Z.jsonl.gz"}) {
    EXPECT_FALSE(find_builtin_recording(missing).has_value()) << missing;
  }
}

TEST(BuiltinRecordings, EachHasTheDocumentedShape) {
  for (const auto& expected : kBuiltins) {
    SCOPED_TRACE(expected.name);
    const auto recording = find_builtin_recording(expected.name);
    ASSERT_TRUE(recording.has_value());
    const auto bytes = recording->bytes;

    // gzip header: stored file name, a modification time, Unix.
    ASSERT_GT(bytes.size(), 10 + expected.name.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x1f, 0x8b, 0x08, 0x08}));
    EXPECT_NE(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0);
    EXPECT_EQ(bytes[9], 3);
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 10 + expected.name.size() + 1),
              expected.name + '\0');

    const auto lines = decompressed_lines(bytes);
    ASSERT_EQ(lines.size(), expected.car_states + 1);
    EXPECT_EQ(session_info_from_json(lines[0]), (SessionInfo{Game::AssettoCorsaCompetizione, 0}));
    for (const auto& text : lines) {
      // Each line is checked for its ending, its separators and a gear that is never null.
      const bool crlf = text.ends_with("\r\n");
      ASSERT_EQ(crlf, expected.spaced) << text;
      ASSERT_TRUE(text.ends_with("\n"));
      ASSERT_EQ(text.find(": ") != std::string::npos, expected.spaced) << text;
      ASSERT_EQ(text.find("\"gear\":null") == std::string::npos &&
                    text.find("\"gear\": null") == std::string::npos,
                true);
    }

    const auto states = car_states(lines);
    ASSERT_EQ(states.size(), expected.car_states);
    double total_ms = 0;
    std::set<int> gears;
    std::set<std::uint32_t> laps;
    // Two wheel fields share one set; its size only tells whether the wheel data varies.
    std::set<float> slips;
    std::size_t abs_count = 0;
    // The ASSERT above has already shown there are states, so states[0] exists.
    float min_speed = states[0].speed_kph, max_speed = min_speed;
    int min_rpm = states[0].rpm, max_rpm = min_rpm;
    for (const auto& state : states) {
      total_ms += state.ms_since_last_update;
      ASSERT_TRUE(state.gear.has_value());
      gears.insert(*state.gear);
      laps.insert(state.lap);
      abs_count += state.abs ? 1 : 0;
      min_speed = std::min(min_speed, state.speed_kph);
      max_speed = std::max(max_speed, state.speed_kph);
      min_rpm = std::min(min_rpm, state.rpm);
      max_rpm = std::max(max_rpm, state.rpm);
      slips.insert(state.wheels.rear_left.slip);
      slips.insert(state.wheels.front_right.suspension_travel);
    }
    EXPECT_NEAR(total_ms / 1000.0, expected.seconds, 0.05);
    EXPECT_EQ(std::make_pair(min_speed, max_speed), expected.speed);
    EXPECT_EQ(std::make_pair(min_rpm, max_rpm), expected.rpm);
    EXPECT_EQ(gears, expected.gears);
    EXPECT_EQ(abs_count, expected.abs_count);
    EXPECT_EQ(laps, expected.laps);
    EXPECT_EQ(slips.size() > 1000, expected.wheels_vary) << slips.size() << " distinct values";
  }
}

// The four other demonstrations must have the Engine recording's timing, line for line.
TEST(BuiltinRecordings, DemonstrationsShareOneTimelineAndKeepOnlyTheirQuantity) {
  const auto engine =
      car_states(decompressed_lines(find_builtin_recording("Engine.jsonl.gz")->bytes));
  for (const char* name :
       {"ABS.jsonl.gz", "Gearshift.jsonl.gz", "Road Feel.jsonl.gz", "WheelSlip.jsonl.gz"}) {
    const auto other = car_states(decompressed_lines(find_builtin_recording(name)->bytes));
    ASSERT_EQ(other.size(), engine.size()) << name;
    for (std::size_t i = 0; i < engine.size(); ++i) {
      ASSERT_EQ(other[i].ms_since_last_update, engine[i].ms_since_last_update) << name << " " << i;
      ASSERT_EQ(other[i].ms_since_epoch, engine[i].ms_since_epoch) << name << " " << i;
    }
  }
  // Each Engine state must equal a default CarState that has only its timing, its rpm and gear 0,
  // so nothing else in it is set.
  for (const auto& state : engine) {
    CarState only_engine;
    only_engine.ms_since_last_update = state.ms_since_last_update;
    only_engine.ms_since_epoch = state.ms_since_epoch;
    only_engine.rpm = state.rpm;
    only_engine.gear = 0;
    ASSERT_EQ(state, only_engine);
  }
}

// --- Replay --------------------------------------------------------------------------------

class ReplayTest : public ::testing::Test {
 protected:
  // A fresh folder per test, emptied first so files from an earlier run cannot be picked up.
  void SetUp() override {
    replay_log().clear();
    dir_ = fs::temp_directory_path() /
           ("drevane_replay_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // A gzip recording file holding `text`.
  fs::path recording(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    GzipWriter writer(UniqueFile(std::fopen(path.string().c_str(), "wb")), GzipHeader{});
    EXPECT_TRUE(writer.write(text).has_value());
    EXPECT_TRUE(writer.finish().has_value());
    return path;
  }

  // open_replay_file is what the controller's commands take; a failure to open is reported with
  // its message.
  StartReplayCommand file_command(const fs::path& path) {
    auto file = open_replay_file(path);
    EXPECT_TRUE(file.has_value()) << file.error();
    return StartReplayCommand{std::move(*file)};
  }

  // ASSERT in a void helper only leaves the helper; the calling test goes on.
  void start(const fs::path& path) {
    ASSERT_TRUE(replay_.controller.start_replay(file_command(path)).has_value());
  }

  // The replay thread fills this slot once a recording's header and first car state are accepted,
  // and empties it when the replay ends.
  std::optional<SessionInfo> session() { return replay_.source->session_slot().get(); }

  bool session_becomes(const SessionInfo& expected) {
    return eventually([&] { return session() == expected; });
  }

  // A one-second deadline; if it passes, the result holds neither Fetched nor TelemetryError, and
  // the helpers below report it as a failure.
  static FetchResult fetch(SessionReader& reader) {
    return reader.get_telemetry(Clock::now() + 1s);
  }

  static CarState fetched_state(FetchResult result) {
    auto* fetched = std::get_if<Fetched>(&result);
    if (fetched == nullptr) {
      auto* error = std::get_if<TelemetryError>(&result);
      ADD_FAILURE() << "no car state: " << (error ? error->message : std::string("timed out"));
      return {};
    }
    return fetched->state;
  }

  // Every ended replay in these tests reports its reason as ClientGoneAway; the message tells the
  // reasons apart.
  static std::string error_of(FetchResult result) {
    auto* error = std::get_if<TelemetryError>(&result);
    if (error == nullptr) {
      ADD_FAILURE() << "the fetch did not fail";
      return {};
    }
    EXPECT_EQ(error->kind, TelemetryErrorKind::ClientGoneAway);
    return error->message;
  }

  // Removes the folder when the fixture goes. Members go in reverse order, so the replay below
  // has closed its file by then: Windows cannot remove a file that is open.
  struct RemovedAtExit {
    const fs::path& path;
    ~RemovedAtExit() {
      std::error_code error;
      fs::remove_all(path, error);
      EXPECT_FALSE(error) << "cannot remove " << path.string() << ": " << error.message();
    }
  };

  fs::path dir_;
  // Holds a reference to dir_, so it must be declared after it, and before replay_ so it is
  // destroyed after it.
  RemovedAtExit remove_dir_{dir_};
  // Default bounds; tests that need other bounds assign a new one.
  Replay replay_ = build_replay();
};

// Before any start there is no session, and a reader fails at once with "No file".
TEST_F(ReplayTest, SourceIsTheReplayEntryOfTheList) {
  EXPECT_EQ(replay_.source->kind_text(), "Replay");
  EXPECT_FALSE(replay_.source->is_live());
  EXPECT_EQ(replay_.source->log_target().name(), "telemetry::source::replay");
  EXPECT_FALSE(session().has_value());
  EXPECT_EQ(error_of(fetch(*replay_.source->open_session())), "No file");
}

TEST_F(ReplayTest, RecorderFilesAndSpacedBuiltinsReplayAlikeFromTheirSecondCarState) {
  // A recorder file written by the recorder's own helpers, with three car states after its header.
  auto recorded = create_session_file(dir_, SessionInfo{Game::AssettoCorsaCompetizione, 0});
  ASSERT_TRUE(recorded.has_value());
  for (int rpm : {1, 2, 3}) ASSERT_TRUE(recorded->writer().write(line(sample(rpm))).has_value());
  const fs::path recorded_path = recorded->path();
  std::optional<WritableFileForSession> slot(std::move(*recorded));
  // Moving the file into a slot and flushing it leaves a finished file that can be read to its
  // end.
  flush_session_file(slot);

  const auto engine = find_builtin_recording("Engine.jsonl.gz");
  const auto engine_states = car_states(decompressed_lines(engine->bytes));
  struct Case {
    std::string label;
    StartReplayCommand command;
    CarState second;
  };
  Case cases[] = {{"recorder file", file_command(recorded_path), sample(2)},
                  {"built-in", StartReplayCommand{EmbeddedFile{engine->file_name, engine->bytes}},
                   engine_states[1]}};
  // Each case stops any replay first and waits for the slot to empty, so the session seen next
  // belongs to this case's recording.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(replay_.controller.stop_replay().has_value());
    ASSERT_TRUE(eventually([&] { return !session().has_value(); }));
    ASSERT_TRUE(replay_.controller.start_replay(std::move(c.command)).has_value());
    ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
    auto reader = replay_.source->open_session();
    auto result = fetch(*reader);
    // The first fetch yields the second car state: the first one was read while the thread checked
    // the recording.
    ASSERT_TRUE(std::holds_alternative<Fetched>(result));
    EXPECT_EQ(std::get<Fetched>(result).state, c.second);
    // A fetched state carries the pace that replay_pace gives for its own interval.
    EXPECT_EQ(std::get<Fetched>(result).pace, replay_pace(c.second.ms_since_last_update));
  }
}

TEST_F(ReplayTest, StartLogNamesTheRecordingAndItsSize) {
  const auto engine = find_builtin_recording("Engine.jsonl.gz");
  EXPECT_EQ(debug_text(StartReplayCommand{EmbeddedFile{engine->file_name, engine->bytes}}),
            "StartReplayCommand { fd: EmbeddedFile(\"Engine.jsonl.gz\", " +
                std::to_string(engine->bytes.size()) + " bytes) }");
  const fs::path path = recording("r.jsonl.gz", kAccHeader + line(sample(1)));
  // The path in its debug form: a Windows path's backslashes come doubled.
  std::string logged;
  // Backslashes are doubled the way the debug form escapes them; a POSIX path is unchanged.
  for (const char c : path.string()) logged += c == '\\' ? std::string(2, c) : std::string(1, c);
  EXPECT_EQ(debug_text(file_command(path)), "StartReplayCommand { fd: File(\"" + logged + "\", " +
                                                std::to_string(fs::file_size(path)) + " bytes) }");
}

TEST_F(ReplayTest, HeaderDecidesGameAndVersion) {
  // A header may also be a JSON array of game and version, with spaces around it and a CRLF
  // ending.
  const std::pair<std::string, SessionInfo> cases[] = {
      {"{\"game\":\"F1 24\",\"telemetry_version\":3}\n", {Game::F1_24, 3}},
      {" [\"iRacing\", 7] \r\n", {Game::IRacing, 7}},
  };
  for (const auto& [header, expected] : cases) {
    start(recording("h.jsonl.gz", header + line(sample(1)) + line(sample(2))));
    EXPECT_TRUE(session_becomes(expected)) << header;
  }
}

TEST_F(ReplayTest, InputThatIsNoRecordingLeavesNoSessionAndTheThreadServing) {
  const fs::path good = recording("good.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2)));
  const fs::path plain = dir_ / "plain.jsonl";
  std::ofstream(plain) << kAccHeader << line(sample(1));
  // Each bad input must log its reason and leave no session: a file that is not gzip, an empty
  // recording, an unknown game string, a header with no car state after it, and a line lacking car
  // state fields.
  const std::pair<fs::path, std::string> cases[] = {
      {plain, "Failed to read header (first line)"},
      {recording("empty.jsonl.gz", ""), "Failed to read header (first line)"},
      {recording("bad_header.jsonl.gz",
                 "{\"game\":\"acc\",\"telemetry_version\":0}\n" + line(sample(1))),
       "Failed to parse header"},
      {recording("header_only.jsonl.gz", kAccHeader), "Failed to read first telemetry line"},
      {recording("bad_line.jsonl.gz", kAccHeader + "{\"lap\":1}\n"),
       "Failed to parse telemetry line"},
  };
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path.filename().string());
    replay_log().clear();
    start(path);
    ASSERT_TRUE(eventually([&] { return replay_log().has_line_starting(message); }));
    EXPECT_FALSE(session().has_value());
  }
  // After all those refusals a good recording still starts, so the thread went on serving
  // commands.
  start(good);
  EXPECT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
}

TEST_F(ReplayTest, StopWithNothingPlayingLeavesTheNextReplayAlone) {
  // Stopping with nothing playing is answered and logged, and must not cancel the start that
  // follows.
  ASSERT_TRUE(replay_.controller.stop_replay().has_value());
  ASSERT_TRUE(eventually([&] { return replay_log().has_line_starting("Replay stopped"); }));
  start(recording("r.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  EXPECT_EQ(fetched_state(fetch(*replay_.source->open_session())), sample(2));
}

TEST_F(ReplayTest, StopEndsTheRunningReplayAndClearsItsSession) {
  start(recording("r.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2)) + line(sample(3))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto reader = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(2));
  ASSERT_TRUE(replay_.controller.stop_replay().has_value());
  ASSERT_TRUE(eventually([&] { return !session().has_value(); }));
  // A reader opened before the stop fails with "Replay stopped"; a reader opened afterward finds
  // no file.
  EXPECT_EQ(error_of(fetch(*reader)), "Replay stopped");
  EXPECT_EQ(error_of(fetch(*replay_.source->open_session())), "No file");
}

TEST_F(ReplayTest, NewStartEndsTheRunningSessionAndTheNextOnePlaysTheNewRecording) {
  start(recording("a.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2)) + line(sample(3))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto first = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*first)), sample(2));

  start(recording("b.jsonl.gz", "{\"game\":\"F1 24\",\"telemetry_version\":3}\n" +
                                    line(sample(10)) + line(sample(20))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::F1_24, 3}));
  // The old reader learns why it ended, while the slot and a new reader belong to the new
  // recording, whose first fetched state is sample(20) because sample(10) went to the check.
  EXPECT_EQ(error_of(fetch(*first)), "Replay restarted with another recording");
  // The ended session did not take the new one's session or recording with it.
  EXPECT_EQ(session(), (SessionInfo{Game::F1_24, 3}));
  EXPECT_EQ(fetched_state(fetch(*replay_.source->open_session())), sample(20));
}

TEST_F(ReplayTest, EndOfRecordingClearsTheSession) {
  start(recording("r.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto reader = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(2));
  // sample(2) was the last line, so the next fetch reports the end and the slot is emptied.
  EXPECT_EQ(error_of(fetch(*reader)), "End of file");
  EXPECT_FALSE(session().has_value());
  EXPECT_EQ(error_of(fetch(*replay_.source->open_session())), "No file");
}

TEST_F(ReplayTest, LinesWithNonFiniteValuesAreSkippedAndBrokenLinesEndTheReplay) {
  CarState not_a_number = sample(99);
  not_a_number.speed_kph = std::numeric_limits<float>::quiet_NaN();
  const std::string nan_line = line(not_a_number);
  // The line must really hold a null, or it would not count as non-finite.
  ASSERT_NE(nan_line.find("null"), std::string::npos);

  // A non-finite line as the first car state does not keep the replay from starting.
  start(recording("nan.jsonl.gz", kAccHeader + nan_line + line(sample(2)) + line(sample(3)) +
                                      nan_line + line(sample(5))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto reader = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(3));
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(5));
  EXPECT_EQ(error_of(fetch(*reader)), "End of file");

  // A line cut short after "lap": ends the replay with a parse failure, so sample(4) is never
  // reached and the slot is emptied.
  start(recording("broken.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2)) +
                                         "{\"lap\":\n" + line(sample(4))));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  reader = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(2));
  EXPECT_TRUE(error_of(fetch(*reader)).starts_with("Failed to parse telemetry line"));
  EXPECT_FALSE(session().has_value());
}

CarState with_nan(int rpm) {
  CarState state = sample(rpm);
  state.speed_kph = std::numeric_limits<float>::quiet_NaN();
  return state;
}

// A recording that alternates lines holding values that are not numbers with good ones: each fetch
// passes over one, and the session logs them all as one count when it ends, not one per fetch.
TEST_F(ReplayTest, ASessionLogsTheLinesItPassedOverAsOneCountWhenItEnds) {
  std::string text = kAccHeader + line(sample(1));
  // The header and sample(1), then 200 pairs of a NaN line and a good one: the check takes
  // sample(1), and each of the 200 fetches passes over one NaN line.
  for (int rpm = 2; rpm <= 201; ++rpm) text += line(with_nan(1000 + rpm)) + line(sample(rpm));
  start(recording("alternating.jsonl.gz", text));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto reader = replay_.source->open_session();
  for (int rpm = 2; rpm <= 201; ++rpm) ASSERT_EQ(fetched_state(fetch(*reader)), sample(rpm));
  EXPECT_EQ(error_of(fetch(*reader)), "End of file");
  // While the reader is alive nothing has been counted in the log; resetting it ends the session
  // and logs the count once.
  EXPECT_FALSE(replay_log().has_line_starting("Skipped "));
  reader.reset();
  std::vector<std::string> warnings;
  for (const auto& logged : replay_log().lines()) {
    if (logged.level == spdlog::level::warn) warnings.push_back(logged.text);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Skipped 200 telemetry line(s)")) << warnings[0];
  // The first line passed over, rpm 1002, is quoted at the end as an excerpt.
  EXPECT_TRUE(warnings[0].ends_with(json::debug_excerpt(to_json(with_nan(1002)))))
      << "the first of them is quoted";
}

// A recording of lines with values that are not numbers: the check of a pick passes over a bounded
// run of them, and says so in one log line. Refused or not, the replay thread is free for the next
// pick at once.
TEST_F(ReplayTest, CheckPassesOverABoundedRunOfUnusableLinesAndLogsThemAsOneCount) {
  const std::string nan_line = line(with_nan(7));
  // count NaN lines after the header, then two good lines; the check must pass over all of them to
  // reach sample(1).
  const auto unusable = [&](std::size_t count) {
    std::string text = kAccHeader;
    text.reserve(text.size() + count * nan_line.size());
    for (std::size_t i = 0; i < count; ++i) text += nan_line;
    return text + line(sample(1)) + line(sample(2));
  };
  constexpr auto forever = std::chrono::hours(1);
  constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  struct Case {
    std::string label;
    ReplayCheckBounds bounds;
    std::size_t unusable_lines;
    // None: the answer's receiver is gone before the check begins.
    std::optional<std::chrono::milliseconds> answer_within;
    std::string answer;  // empty: the replay begins, or nobody waits for the answer
    std::string logged;  // the check's last word in the log
  };
  const std::string not_read = "Failed to read first telemetry line: ";
  // 999 NaN lines fit within a bound of 1000 lines and the replay begins; 1000 reach it and are
  // refused. The time bound of 1 ms refuses a long run. With no one waiting for the answer, the
  // check gives up and logs why.
  const Case cases[] = {
      {"within the line bound", {1000, forever}, 999, 10s, "", "Skipped 999 "},
      {"past the line bound",
       {1000, forever},
       1000,
       10s,
       not_read + "no car state in its first 1000 lines",
       not_read + "no car state in its first 1000 lines"},
      // Reading 20,000 lines (14 MB of text) takes far longer than a millisecond.
      {"past the time bound",
       {unbounded, 1ms},
       20'000,
       10s,
       not_read + "no car state within 1 ms",
       not_read + "no car state within 1 ms"},
      {"nobody waits",
       {unbounded, forever},
       20'000,
       std::nullopt,
       "",
       not_read + "nobody waits for the answer any more"},
  };
  const fs::path good = recording("good.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new Replay for each case's bounds; assigning destroys the previous one and its thread.
    replay_ = build_replay(c.bounds);
    replay_log().clear();
    const fs::path path = recording("unusable.jsonl.gz", unusable(c.unusable_lines));
    auto file = open_replay_file(path);
    ASSERT_TRUE(file.has_value());
    if (c.answer_within) {
      const auto answer =
          replay_.controller.start_replay_checked(std::move(*file), *c.answer_within);
      EXPECT_EQ(answer ? std::string() : answer.error(), c.answer);
    } else {
      // told, the answer's receiver, is destroyed at once, so the check finds no one waiting for
      // its outcome.
      auto [outcome, told] = concurrency::Oneshot<ReplayOutcome>::create();
      { auto gone = std::move(told); }
      ASSERT_TRUE(replay_.controller.start_replay({std::move(*file), std::move(outcome)}));
    }
    ASSERT_TRUE(eventually([&] { return replay_log().has_line_starting(c.logged); }));
    std::size_t warnings = 0;
    for (const auto& logged : replay_log().lines()) {
      if (logged.level != spdlog::level::warn) continue;
      ++warnings;
      EXPECT_TRUE(logged.text.starts_with("Skipped ")) << logged.text;
    }
    // Whatever the outcome, the run of lines passed over is logged as one warning, never one per
    // line.
    EXPECT_EQ(warnings, 1u);

    auto next = open_replay_file(good);
    ASSERT_TRUE(next.has_value());
    // Right after the case, a good recording starts within 10 s: the thread is free again.
    EXPECT_TRUE(replay_.controller.start_replay_checked(std::move(*next), 10s).has_value());
  }
}

#ifndef _WIN32
// While the replay thread is busy, an answer that does not come within its bound is refused as
// late, and the thread takes the next command once it is free. Here it waits for a recording that
// has not come yet: the read end of a pipe nothing was written to (a POSIX pipe).
TEST_F(ReplayTest, AnAnswerNotGivenWithinItsBoundIsRefusedAsLate) {
  int ends[2];
  // ends[0] is the read end and ends[1] the write end; the guard closes the write end at exit
  // unless the test has closed it already.
  ASSERT_EQ(::pipe(ends), 0);
  struct ClosedAtExit {
    int fd;
    ~ClosedAtExit() {
      if (fd >= 0) ::close(fd);
    }
  } writer{ends[1]};
  UniqueFile pending(::fdopen(ends[0], "rb"));
  ASSERT_TRUE(pending);
  // Reading from a pipe nothing was written to blocks the replay thread in its check.
  ASSERT_TRUE(replay_.controller.start_replay({File{dir_ / "pipe", std::move(pending), 0}}));
  auto file =
      open_replay_file(recording("good.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2))));
  ASSERT_TRUE(file.has_value());
  // The thread is still busy, so the checked start cannot be answered within 50 ms and is refused
  // as late.
  const auto answer = replay_.controller.start_replay_checked(std::move(*file), 50ms);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "The recording was not read within 50 ms");
  ::close(std::exchange(writer.fd, -1));  // the piped recording ends empty
  EXPECT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
}
#endif

// A skipped line reaches the log as an escaped excerpt, and so do the reasons that quote a line:
// a line of a megabyte with ESC and CR in it can neither flood the log nor forge a line of it.
TEST_F(ReplayTest, LinesReachTheLogAndTheAnswerEscapedAndCutShort) {
  // A capture at debug level, so every line the replay target logs is checked below.
  logging::testing::LogCapture log({logging::targets::telemetry_source_replay.name()},
                                   spdlog::level::debug);
  // The forged text raw, and as a JSON string holds it.
  const std::string tail = "[2026-01-01T00:00:00.000 critical app_lib] forged" +
                           std::string(GzipLineReader::kMaxLineLength - 200, 'A');
  const std::string raw = "\x1b[2J\r" + tail;
  const std::string escaped = "\\u001b[2J\\r" + tail;
  // skipped holds raw ESC and CR in a string and a null speed, so it is passed over as non-finite;
  // broken gives lap a string and fails to parse.
  const std::string skipped = "{\"note\":\"" + raw + "\",\"speed_kph\":null}\n";
  const std::string broken = "{\"lap\":\"" + escaped + "\"}\n";
  ASSERT_LE(skipped.size(), GzipLineReader::kMaxLineLength);

  // The check passes over two skipped lines and takes sample(1); the replay then passes over one
  // more and fetches sample(3), and broken ends it.
  start(recording("skipped.jsonl.gz", kAccHeader + skipped + skipped + line(sample(1)) + skipped +
                                          line(sample(3)) + broken));
  ASSERT_TRUE(session_becomes(SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  auto reader = replay_.source->open_session();
  EXPECT_EQ(fetched_state(fetch(*reader)), sample(3));
  const std::string parse_failure = error_of(fetch(*reader));
  EXPECT_TRUE(parse_failure.starts_with("Failed to parse telemetry line: ")) << parse_failure;
  reader.reset();  // the session's count of skipped lines is logged as it ends

  // The same escaped text as the game's name makes the header fail to parse, and the refusal
  // quotes it.
  auto header = open_replay_file(
      recording("header.jsonl.gz", "{\"game\":\"" + escaped + "\",\"telemetry_version\":0}\n" +
                                       line(sample(1)) + line(sample(2))));
  ASSERT_TRUE(header.has_value());
  const auto refused = replay_.controller.start_replay_checked(std::move(*header), 10s);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().starts_with("Failed to parse header: ")) << refused.error();

  // The escaped form a debug excerpt gives the forged text, which a "Skipped" line must hold.
  const auto excerpt_of_forged = "\\u{1b}[2J\\r[2026-01-01T00:00:00.000 critical app_lib] forged";
  std::vector<std::string> texts = log.texts();
  texts.push_back(parse_failure);
  texts.push_back(refused.error());
  std::size_t skip_counts = 0;
  for (const auto& text : texts) {
    // Each log line and each answer is short and holds no raw ESC, CR or LF, however long the line
    // it quotes.
    EXPECT_LT(text.size(), 1000u) << text.substr(0, 100);
    EXPECT_EQ(text.find_first_of("\x1b\r\n"), std::string::npos) << text.substr(0, 100);
    if (text.starts_with("Skipped ")) {
      ++skip_counts;
      EXPECT_NE(text.find(excerpt_of_forged), std::string::npos) << text.substr(0, 100);
    }
  }
  // One count from the check (two lines before the first car state), one from the replay.
  EXPECT_EQ(skip_counts, 2u);
  EXPECT_TRUE(log.has_line_starting("Skipped 2 telemetry line(s)"));
  EXPECT_TRUE(log.has_line_starting("Skipped 1 telemetry line(s)"));
}

TEST_F(ReplayTest, ControllerReportsAThreadThatIsGone) {
  // With the thread stopped and joined, both controller calls must return an error rather than
  // wait.
  replay_.thread.request_stop();
  replay_.thread.join();
  EXPECT_FALSE(replay_.controller.stop_replay().has_value());
  const auto engine = find_builtin_recording("Engine.jsonl.gz");
  EXPECT_FALSE(replay_.controller
                   .start_replay(StartReplayCommand{EmbeddedFile{engine->file_name, engine->bytes}})
                   .has_value());
}

TEST(ReplayLines, PaceIsTheRecordedIntervalInWholeMicroseconds) {
  // Milliseconds become whole microseconds, cut down: 0.0004 gives 0. Negative and NaN intervals
  // give zero, and anything over 2000 ms is capped at 2 s.
  const std::pair<double, Clock::duration> cases[] = {
      {16.5, 16500us},
      {0.0004, 0us},
      {1500.0, 1500ms},
      {-3.0, 0us},
      {std::numeric_limits<double>::quiet_NaN(), 0us},
      {2000.0, 2s},
      {2000.001, 2s},
      {1e9, 2s},
      {1e300, 2s},
  };
  for (const auto& [ms, pace] : cases) EXPECT_EQ(replay_pace(ms), pace) << ms;
}

// Lines of a fast game's session as the recorder wrote them: every one holds the game's own
// 3.5 ms interval, while its stamp shows how long after the previous one the provider published it.
// Each line is fetched `late` after the previous one's pace ended.
TEST(ReplayLines, ClockPacesByTheLongerOfIntervalAndStampStep) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Line {
    double interval_ms;
    std::uint64_t stamp;
    Clock::duration pace;
    Clock::duration late = 0ms;
  };
  struct Case {
    std::string label;
    std::uint64_t first_stamp;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      // The first step may be a millisecond longer than its true one; later ones are whole.
      {"fast game",
       1000,
       {{3.5, 1009, 8ms}, {3.5, 1017, 8ms}, {3.5, 1027, 10ms}, {3.2, 1036, 9ms}}},
      {"intervals longer than the steps", 1000, {{16.5, 1001, 16500us}, {16.5, 1002, 16500us}}},
      {"stamps that stand still", 0, {{16.5, 0, 16500us}, {0.5, 0, 500us}}},
      {"stamp set back", 1000, {{3.5, 1020, 19ms}, {3.5, 500, 3500us}, {3.5, 510, 9ms}}},
      {"interval that is not a number", 1000, {{nan, 1012, 11ms}, {-4.0, 1025, 13ms}}},
      {"gap longer than the longest pace", 1000, {{3.5, 9000, 2s}, {3.5, 9010, 10ms}}},
      // The previous line ran on past its stamp, and the next step of 8 ms cannot make up for
      // it: the line is still held for the provider's 8 ms, or the provider would pass it over.
      {"never below the provider's minimum", 1000, {{12.4, 1012, 12400us}, {3.5, 1020, 8ms}}},
      // A step of 7 ms may have been up to 8 ms.
      {"step a millisecond short of the minimum", 1000, {{3.5, 1010, 9ms}, {3.5, 1017, 8ms}}},
      // Time lost before a fetch is made up for on the following lines, down to the minimum.
      {"late fetches",
       1000,
       {{3.5, 1010, 9ms}, {3.5, 1020, 8ms, 3ms}, {3.5, 1030, 9ms}, {3.5, 1040, 10ms}}},
      {"late fetches of lines whose stamps stand still",
       0,
       {{16.5, 0, 16500us}, {16.5, 0, 14500us, 2ms}, {16.5, 0, 16500us}}},
      // An interval of the minimum or more says so as well as a step does.
      {"late fetch of a line whose interval is the minimum or more",
       1000,
       {{10.0, 1001, 10ms}, {10.0, 1002, 8ms, 5ms}, {3.5, 1003, 500us}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CarState first;
    first.ms_since_epoch = c.first_stamp;
    // The clock is set from a state holding only the first stamp. now advances by each line's
    // lateness and then by the pace given, as a consumer that sleeps exactly the pace would. In
    // "fast game" the first step of 9 ms gives 8 ms, a millisecond less, and the next steps of 8
    // and 10 ms give 8 and 10 ms. In "late fetches" the second fetch comes 3 ms late, so only 7 ms
    // of its 10 ms step remain, which is raised to the 8 ms minimum.
    ReplayClock clock(first);
    Clock::time_point now{};
    for (const auto& line : c.lines) {
      CarState next;
      next.ms_since_last_update = line.interval_ms;
      next.ms_since_epoch = line.stamp;
      now += line.late;
      EXPECT_EQ(clock.pace(next, now), line.pace) << line.stamp;
      now += line.pace;
    }
  }
}

// Their intervals and stamps agree: they play at their intervals, line by line.
TEST(ReplayLines, ClockKeepsTheBuiltinRecordingsPace) {
  for (const auto& recording : builtin_recordings()) {
    SCOPED_TRACE(recording.file_name);
    const auto states = car_states(decompressed_lines(recording.bytes));
    ASSERT_GT(states.size(), 1000u);
    // Each pace is added to now, so any drift between intervals and stamps would show up as a line
    // whose pace differs from its interval.
    ReplayClock clock(states[0]);
    Clock::time_point now{};
    for (std::size_t i = 1; i < states.size(); ++i) {
      const Clock::duration expected = replay_pace(states[i].ms_since_last_update);
      ASSERT_EQ(clock.pace(states[i], now), expected) << "line " << i;
      now += expected;
    }
  }
}

TEST(ReplayLines, NullOutsideTheGearMarksANonFiniteValue) {
  // A null anywhere but as the gear's value marks a non-finite value, with or without a space
  // before it; a bare null is not a car state field and does not count.
  const std::pair<std::string, bool> cases[] = {
      {"{\"speed_kph\":null,\"gear\":1}", true},
      {"{\"speed_kph\": null}\r\n", true},
      {"{\"gear\":null,\"rpm\":1}", false},
      {"{\"gear\": null}", false},
      {"{\"lap\":1}", false},
      {"null", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(has_non_finite_value(text), expected) << text;
}

// --- Replay through the provider -----------------------------------------------------------

class ReplayThroughProvider : public ReplayTest {
 protected:
  // Built on first use, and it takes the replay's source, so after this call replay_.source is
  // empty and the fixture reaches the replay only through its controller.
  TelemetryProvider& provider() {
    if (!provider_) {
      std::vector<std::unique_ptr<TelemetrySource>> sources;
      sources.push_back(std::move(replay_.source));
      provider_ = std::make_unique<TelemetryProvider>(std::move(sources), ProviderOptions{20ms});
    }
    return *provider_;
  }

  // The next message, or nothing within `timeout`.
  static std::optional<TelemetryMessage> next(TelemetryProvider::Receiver& receiver,
                                              Clock::duration timeout = 3s) {
    // A timeout or a closed channel yields nothing, so callers assert on the optional.
    auto polled = receiver.recv_for(timeout);
    if (auto* message = std::get_if<TelemetryMessage>(&polled)) return *message;
    return std::nullopt;
  }

  std::unique_ptr<TelemetryProvider> provider_;
};

TEST_F(ReplayThroughProvider, GapsOfASecondAndMorePlayAndTheEndedReplayIsNotFoundAgain) {
  auto receiver = provider().subscribe_telemetry();
  // The first car state goes to the check, so the provider broadcasts samples 2, 3 and 4; the
  // third has an interval of 1200 ms.
  start(recording("gap.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2, 10)) +
                                      line(sample(3, 1200)) + line(sample(4, 10))));
  auto message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<StartSession>(*message));
  EXPECT_EQ(std::get<StartSession>(*message).info,
            (SessionInfo{Game::AssettoCorsaCompetizione, 0}));
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<CarState>(*message));
  EXPECT_EQ(std::get<CarState>(*message), sample(2, 10));
  const auto before_gap = Clock::now();
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<CarState>(*message));
  EXPECT_EQ(std::get<CarState>(*message), sample(3, 1200));
  // Held back by the recorded gap (less the time this receiver took to see the previous one).
  EXPECT_GE(Clock::now() - before_gap, 800ms);
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<CarState>(*message));
  EXPECT_EQ(std::get<CarState>(*message).rpm, 4);
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<StopSession>(*message));
  // The search goes on without finding the ended replay: nothing more is broadcast.
  EXPECT_FALSE(next(receiver, 500ms).has_value());
}

// A line whose gap is longer than any real one (1e9 ms, about 11 days) holds its sample back (for
// the longest pace), but neither a Stop nor a Start waits for it: the session ends at once, and
// the search finds the game started meanwhile (after a Stop) or the new recording (after a Start).
// Ending the provider does not wait for it either. Whatever the machine's load, each comes before
// the hold, which began after the replay's Start, could have ended by itself.
TEST_F(ReplayThroughProvider, ALongGapGivesWayToStopStartAndTheProvidersEnd) {
  enum class Command { Stop, Start, EndProvider };
  // Each command gets a fresh Replay and a provider that lists a scripted game source ahead of the
  // replay.
  for (const Command command : {Command::Stop, Command::Start, Command::EndProvider}) {
    SCOPED_TRACE(static_cast<int>(command));
    replay_ = build_replay();
    scripted::Script game;
    game.game = Game::IRacing;
    auto game_source = std::make_unique<scripted::ScriptedSource>(game);
    const auto game_probe = game_source->probe();
    std::vector<std::unique_ptr<TelemetrySource>> sources;
    sources.push_back(std::move(game_source));
    sources.push_back(std::move(replay_.source));
    auto provider = std::make_unique<TelemetryProvider>(std::move(sources), ProviderOptions{20ms});
    auto receiver = provider->subscribe_telemetry();

    const fs::path gap = recording(
        "gap.jsonl.gz", kAccHeader + line(sample(1)) + line(sample(2, 1e9)) + line(sample(3)));
    const auto started = Clock::now();
    start(gap);
    auto message = next(receiver);
    ASSERT_TRUE(message && std::holds_alternative<StartSession>(*message));
    std::this_thread::sleep_for(100ms);  // the provider now holds the second line back
    // The game is started before the stop, so the search that follows finds it.
    if (command == Command::Stop) game_probe->start_game();

    if (command == Command::EndProvider) {
      // Destroying the provider must return before the held line's pace could have ended; continue
      // skips the message checks that only apply to Stop and Start.
      provider.reset();
      EXPECT_LT(Clock::now() - started, longest_replay_pace);
      continue;
    }
    if (command == Command::Stop) {
      ASSERT_TRUE(replay_.controller.stop_replay().has_value());
    } else {
      // Starting the same recording again ends the running session; the new replay's check
      // consumes its first car state again.
      start(gap);
    }
    message = next(receiver);
    ASSERT_TRUE(message && std::holds_alternative<StopSession>(*message));
    EXPECT_LT(Clock::now() - started, longest_replay_pace);
    // After a Stop the search finds the game; after a Start, the new replay.
    message = next(receiver);
    ASSERT_TRUE(message && std::holds_alternative<StartSession>(*message));
    const SessionInfo expected = command == Command::Stop
                                     ? SessionInfo{Game::IRacing, 0}
                                     : SessionInfo{Game::AssettoCorsaCompetizione, 0};
    EXPECT_EQ(std::get<StartSession>(*message).info, expected);
  }
}

TEST_F(ReplayThroughProvider, StartDuringAReplayRestartsTheSessionWithTheNewRecording) {
  auto receiver = provider().subscribe_telemetry();
  std::string long_text = kAccHeader;
  // 500 lines of 20 ms each, about ten seconds, so the replay is still playing when the second
  // start comes.
  for (int rpm = 1; rpm <= 500; ++rpm) long_text += line(sample(rpm, 20));
  start(recording("long.jsonl.gz", long_text));
  auto message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<StartSession>(*message));
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<CarState>(*message));

  start(recording("next.jsonl.gz", "{\"game\":\"F1 24\",\"telemetry_version\":3}\n" +
                                       line(sample(1000)) + line(sample(1001))));
  // Car states already on their way before the new start are drained; the first other message must
  // be the old session's StopSession.
  do {
    message = next(receiver);
    ASSERT_TRUE(message.has_value());
  } while (std::holds_alternative<CarState>(*message));
  EXPECT_TRUE(std::holds_alternative<StopSession>(*message));
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<StartSession>(*message));
  EXPECT_EQ(std::get<StartSession>(*message).info, (SessionInfo{Game::F1_24, 3}));
  message = next(receiver);
  ASSERT_TRUE(message && std::holds_alternative<CarState>(*message));
  // sample(1000) went to the new recording's check, so sample(1001) is the first car state
  // broadcast.
  EXPECT_EQ(std::get<CarState>(*message), sample(1001));
}

}  // namespace
}  // namespace telemetry
