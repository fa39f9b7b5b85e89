/*
 * Tests the telemetry recorder: the helpers that name and create session files, and
 * recorder_thread_main, which reads TelemetryMessage values from a Broadcast receiver and writes
 * each session to its own gzip JSON-lines file. Each test gets a temporary folder named after the
 * process and the test, which SetUp empties and TearDown removes. The fixture's start() runs the
 * recorder on a std::jthread and keeps the stop sender, so a test can stop the thread or drop that
 * sender. Most tests close the telemetry channel by destroying its sender, join the thread, and
 * then decompress the finished files line by line. Log output is checked through a capture on the
 * recorder's log target.
 */
#include "telemetry/recorder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"

namespace telemetry {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Telemetry = concurrency::Broadcast<TelemetryMessage>;

// One capture for the whole test binary, made on first use so it is attached to the recorder's
// target before anything is logged; each SetUp clears it, so counts hold for one test only.
logging::testing::LogCapture& recorder_log() {
  static logging::testing::LogCapture capture(logging::targets::telemetry_recorder);
  return capture;
}

// tm_year counts from 1900 and tm_mon from zero, so month 5 is stored as 4; seconds and every
// other field stay zero.
std::tm minute(int year, int month, int day, int hour, int min) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = min;
  return time;
}

// Session infos for two games, both at telemetry version 0; a game's display name goes into file
// names and its header string into the first line of a recording.
const SessionInfo kAcc{Game::AssettoCorsaCompetizione, 0};
const SessionInfo kF1{Game::F1_24, 0};

// Every field depends only on rpm or is fixed, so two calls with the same rpm compare equal, and
// each rpm yields its own stamp and JSON line.
CarState car_state(int rpm) {
  CarState state;
  state.ms_since_last_update = 16.5;
  state.ms_since_epoch = 1714570000000 + rpm;
  state.rpm = rpm;
  state.gear = 3;
  state.speed_kph = 123.25f;
  return state;
}

class Recorder : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs and tests apart. Removing the parent first
  // clears files left by an earlier crashed run, which would otherwise raise the counters in the
  // expected file names. The recordings folder itself is not made here, because the recorder must
  // make it.
  void SetUp() override {
    recorder_log().clear();
    folder_ = fs::temp_directory_path() /
              ("drevane_recorder_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) /
              "recordings";
    fs::remove_all(folder_.parent_path());
  }
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  // Every file in these tests is stamped with this one minute, so names are predictable and a
  // second file for the same game always takes a counter suffix.
  static LocalTimeNow fixed_time() {
    return [] { return minute(2024, 5, 1, 13, 45); };
  }

  // An empty list if the folder was never made. Sorting puts files in a fixed order: names differ
  // first in the game's name, and '.' sorts before '_', so a file without a counter comes before
  // its "_1" sibling.
  std::vector<fs::path> files() const {
    std::vector<fs::path> found;
    if (!fs::exists(folder_)) return found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  // The decompressed lines of a finished recording; fails the test on any read error.
  static std::vector<std::string> lines_of(const fs::path& path) {
    // The file is opened read-only; the reader decompresses it and hands back one line at a time,
    // newline included.
    GzipLineReader reader(file_input(UniqueFile(std::fopen(path.string().c_str(), "rb"))));
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
      auto read = reader.read_line(line);
      EXPECT_TRUE(read.has_value()) << path << ": " << read.error();
      // read_line yields the number of bytes read; zero means a clean end after the gzip trailer,
      // while a file with no trailer ends in the error branch and fails the EXPECT above.
      if (!read || *read == 0) return lines;
      lines.push_back(line);
    }
  }

  // Starts a recorder thread on a fresh stop channel.
  std::jthread start(Telemetry::Receiver telemetry, std::optional<SessionInfo> session,
                     RecorderTiming timing = {}) {
    // A fresh channel for each start. Assigning stop_tx_ destroys any earlier sender, which is why
    // StopsPromptly joins each thread before it starts the next one.
    auto [stop_tx, stop_rx] = RecorderStopChannel::create();
    stop_tx_.emplace(std::move(stop_tx));
    // The thread gets its own stop receiver and telemetry receiver, the folder, the session
    // already running (if any), the fixed clock and the timing.
    return std::jthread(recorder_thread_main, std::move(stop_rx), std::move(telemetry), folder_,
                        session, fixed_time(), timing);
  }

  fs::path folder_;
  std::optional<RecorderStopChannel::Sender> stop_tx_;
};

TEST_F(Recorder, FileNamesCarryLocalMinuteGameAndCounter) {
  struct Case {
    std::tm time;
    Game game;
    unsigned counter;
    std::string name;
  };
  // Counter 0 gives no suffix and any other counter adds "_n"; months, days, hours and minutes are
  // zero-padded, and spaces in a game's name are kept.
  const Case cases[] = {
      {minute(2024, 5, 1, 13, 45), Game::AssettoCorsaCompetizione, 0,
       "session_2024-05-01_13-45_Assetto Corsa Competizione.jsonl.gz"},
      {minute(2024, 12, 31, 9, 5), Game::F1_24, 2, "session_2024-12-31_09-05_F1 24_2.jsonl.gz"},
      {minute(2025, 1, 2, 0, 0), Game::IRacing, 1, "session_2025-01-02_00-00_iRacing_1.jsonl.gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(recording_file_name(c.time, c.game, c.counter), c.name);
}

TEST_F(Recorder, SameGameInOneMinuteCountsUpAndNeverOverwrites) {
  // The folder does not exist yet: it is made.
  std::vector<std::string> names;
  // Each call finds the names already taken for this minute and game and takes the next counter,
  // so the three files end in no suffix, "_1" and "_2".
  for (int i = 0; i < 3; ++i) {
    auto file = create_session_file(folder_, kAcc, fixed_time());
    ASSERT_TRUE(file.has_value()) << file.error();
    names.push_back(file->path().filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "session_2024-05-01_13-45_Assetto Corsa Competizione.jsonl.gz",
                       "session_2024-05-01_13-45_Assetto Corsa Competizione_1.jsonl.gz",
                       "session_2024-05-01_13-45_Assetto Corsa Competizione_2.jsonl.gz"}));
  // Another game in the same minute starts without a suffix.
  auto other = create_session_file(folder_, kF1, fixed_time());
  ASSERT_TRUE(other.has_value());
  // The counter is kept per game: this game has no file yet in this minute.
  EXPECT_EQ(other->path().filename(), "session_2024-05-01_13-45_F1 24.jsonl.gz");
}

TEST_F(Recorder, FileThatCannotBeCreatedIsAnErrorNotACrash) {
  fs::create_directories(folder_.parent_path());
  // A regular file stands where the recordings folder should go, so making the folder fails, and
  // the error must name the folder rather than crash.
  std::ofstream(folder_) << "a file where the folder should be";
  auto file = create_session_file(folder_, kAcc, fixed_time());
  ASSERT_FALSE(file.has_value());
  EXPECT_NE(file.error().find("recordings folder"), std::string::npos) << file.error();
}

TEST_F(Recorder, WritesEachSessionToItsOwnFileByteForByte) {
  // A capacity of 64 is far above the nine messages sent, so the recorder never lags here.
  auto telemetry_tx = Telemetry::create(64);
  auto recorder = start(telemetry_tx.subscribe(), std::nullopt);
  telemetry_tx.send(StartSession{kAcc});
  for (int rpm : {1000, 2000, 3000}) telemetry_tx.send(car_state(rpm));
  telemetry_tx.send(StopSession{});
  telemetry_tx.send(car_state(4000));  // between sessions: dropped
  telemetry_tx.send(StartSession{kF1});
  telemetry_tx.send(StopSession{});
  { auto closed = std::move(telemetry_tx); }
  recorder.join();

  const auto paths = files();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].filename(), "session_2024-05-01_13-45_Assetto Corsa Competizione.jsonl.gz");
  EXPECT_EQ(lines_of(paths[0]),
            (std::vector<std::string>{
                "{\"game\":\"ACC\",\"telemetry_version\":0}\n", to_json(car_state(1000)) + "\n",
                to_json(car_state(2000)) + "\n", to_json(car_state(3000)) + "\n"}));
  // A session without car states is the header line alone.
  EXPECT_EQ(paths[1].filename(), "session_2024-05-01_13-45_F1 24.jsonl.gz");
  EXPECT_EQ(lines_of(paths[1]),
            std::vector<std::string>{"{\"game\":\"F1 24\",\"telemetry_version\":0}\n"});
  // Exactly one warning: the car state sent between the two sessions, when no file is open.
  EXPECT_EQ(recorder_log().count("Attempting to write to closed file"), 1u);

  std::ifstream raw(paths[0], std::ios::binary);
  const std::vector<unsigned char> head((std::istreambuf_iterator<char>(raw)), {});
  // The first ten bytes, the gzip header the recorder writes, must match exactly, so two
  // recordings of the same data are byte-for-byte alike.
  EXPECT_EQ(std::vector<unsigned char>(head.begin(), head.begin() + 10),
            (std::vector<unsigned char>{0x1f, 0x8b, 0x08, 0, 0, 0, 0, 0, 0, 0xff}));
}

// A second StartSession with no StopSession between: both files are for the same game and minute,
// so the second takes the "_1" suffix.
TEST_F(Recorder, StartSessionWhileRecordingClosesTheFirstFileCompletely) {
  auto telemetry_tx = Telemetry::create(64);
  auto recorder = start(telemetry_tx.subscribe(), std::nullopt);
  telemetry_tx.send(StartSession{kAcc});
  telemetry_tx.send(car_state(1000));
  telemetry_tx.send(StartSession{kAcc});
  telemetry_tx.send(car_state(2000));
  { auto closed = std::move(telemetry_tx); }
  recorder.join();

  const auto paths = files();
  ASSERT_EQ(paths.size(), 2u);
  // Header plus rpm 1000; reading it without error shows the first file got its gzip trailer
  // before the second was begun.
  EXPECT_EQ(lines_of(paths[0]).size(), 2u);  // read to its trailer without error
  EXPECT_EQ(lines_of(paths[1]).back(), to_json(car_state(2000)) + "\n");
  EXPECT_EQ(recorder_log().count(
                "Attempting to record session while session is already running - closing current "
                "file and starting new one"),
            1u);
}

TEST_F(Recorder, RecordingStartedMidSessionBeginsWithItsHeader) {
  auto telemetry_tx = Telemetry::create(64);
  // Passing the session at start means the recorder opens a file at once and writes the header
  // before any car state arrives.
  auto recorder = start(telemetry_tx.subscribe(), kAcc);
  telemetry_tx.send(car_state(1500));
  { auto closed = std::move(telemetry_tx); }
  recorder.join();
  const auto paths = files();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(lines_of(paths[0]),
            (std::vector<std::string>{"{\"game\":\"ACC\",\"telemetry_version\":0}\n",
                                      to_json(car_state(1500)) + "\n"}));
}

TEST_F(Recorder, StopsPromptlyWithoutTelemetryAndWhenItsStopSenderIsDropped) {
  // Run twice, once with an explicit StopRecording and once by destroying the stop sender. The
  // telemetry sender stays alive throughout, so only the stop channel can end the thread.
  for (bool drop_sender : {false, true}) {
    auto telemetry_tx = Telemetry::create(64);
    auto recorder = start(telemetry_tx.subscribe(), kAcc);
    // Gives the thread time to open its file and wait for telemetry before it is asked to stop.
    std::this_thread::sleep_for(30ms);
    const auto asked = std::chrono::steady_clock::now();
    if (drop_sender) {
      stop_tx_.reset();
    } else {
      stop_tx_->send(StopRecording{});
    }
    recorder.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "drop_sender " << drop_sender;
    // The open file was finished on the way out.
    ASSERT_EQ(files().size(), drop_sender ? 2u : 1u);
    EXPECT_EQ(lines_of(files().back()).size(), 1u);
  }
}

TEST_F(Recorder, TextReachesTheFileWhileRecordingGoesOn) {
  auto telemetry_tx = Telemetry::create(64);
  // Short timing values: the recorder must make its text readable in the file well within the
  // five-second limit, while the channel stays open.
  auto recorder = start(telemetry_tx.subscribe(), kAcc, RecorderTiming{10ms, 50ms});
  telemetry_tx.send(car_state(1000));
  telemetry_tx.send(car_state(2000));
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while (files().empty() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(files().size(), 1u);
  const fs::path path = files()[0];
  // Without a trailer the reader reports an error after the last line; until then the text is
  // there, as it would be after a crash.
  std::vector<std::string> lines;
  // The file is reopened on each pass, because the reader stops at the point where the recorder
  // had written; three lines are the header and both car states.
  while (lines.size() < 3 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
    lines.clear();
    GzipLineReader reader(file_input(UniqueFile(std::fopen(path.string().c_str(), "rb"))));
    std::string line;
    while (reader.read_line(line).value_or(0) > 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], to_json(car_state(2000)) + "\n");
  // The jthread joins when it goes out of scope, and telemetry_tx is still open then, so the
  // thread must be stopped first or the join would wait.
  stop_tx_->send(StopRecording{});
}

TEST_F(Recorder, LaggingSkipsLostMessagesAndGoesOn) {
  // Capacity 4 with ten sends before the recorder reads: the subscriber falls six messages behind,
  // so the recorder sees rpm 7 to 10 and logs one skip of 6, giving 1 header plus 4 car state
  // lines.
  auto telemetry_tx = Telemetry::create(4);
  auto telemetry_rx = telemetry_tx.subscribe();
  for (int rpm = 1; rpm <= 10; ++rpm) telemetry_tx.send(car_state(rpm));
  { auto closed = std::move(telemetry_tx); }
  auto recorder = start(std::move(telemetry_rx), kAcc);
  recorder.join();
  const auto lines = lines_of(files().at(0));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], to_json(car_state(7)) + "\n");
  EXPECT_EQ(recorder_log().count("Telemetry channel lagging behind - skipping 6 frame(s)"), 1u);
}

TEST_F(Recorder, NonFiniteValueIsWrittenAsNull) {
  auto telemetry_tx = Telemetry::create(64);
  auto recorder = start(telemetry_tx.subscribe(), kAcc);
  CarState state = car_state(1000);
  state.speed_kph = std::numeric_limits<float>::quiet_NaN();
  telemetry_tx.send(state);
  { auto closed = std::move(telemetry_tx); }
  recorder.join();
  EXPECT_NE(lines_of(files().at(0)).at(1).find("\"speed_kph\":null"), std::string::npos);
}

}  // namespace
}  // namespace telemetry
