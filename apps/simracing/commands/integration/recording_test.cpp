// Recording through the commands during a fake game's session, played back by drevane-probe: the
// probe's replay of the file prints the car states the recording holds, line for line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acc_game_pages.hpp"
#include "fake_common/testing/child_process.hpp"
#include "live_program.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"
#include "telemetry/sources/acc.hpp"

namespace commands::testing {
namespace {

using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;

// The lines of a finished recording, without their line ends.
std::vector<std::string> recording_lines(const std::filesystem::path& path) {
  auto file = telemetry::open_replay_file(path);
  EXPECT_TRUE(file.has_value()) << path;
  if (!file) return {};
  telemetry::GzipLineReader reader(telemetry::file_input(std::move(file->handle)));
  std::vector<std::string> lines;
  std::string line;
  while (true) {
    const auto read = reader.read_line(line);
    EXPECT_TRUE(read.has_value()) << path << " is not a whole recording";
    if (!read || *read == 0) return lines;
    if (line.ends_with('\n')) line.pop_back();
    lines.push_back(line);
  }
}

// What the probe prints while it replays `path`, up to and including the session's end.
std::vector<std::string> probe_replay(const std::filesystem::path& path) {
  ChildProcess probe({DREVANE_PROBE, "--replay", path.string(), "--seconds", "60"});
  std::vector<std::string> printed;
  while (const auto line = probe.read_line(20s)) {
    printed.push_back(*line);
    if (*line == "\"StopSession\"") break;
  }
  return printed;
}

TEST(Recording, ARecordingOfAFakeGamesSessionReplaysInTheProbeAsTheSameCarStates) {
  // The fake game publishes its pages under names of this test's own; the program reads them.
  const std::string prefix = "drevane_recording_" + std::to_string(::getpid()) + "_";
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(telemetry::make_acc_source(fake_acc::prefixed_page_names(prefix)));
  Harness harness;
  LiveProgram program(harness, std::move(sources));
  const auto folder = program.recordings_folder();
  {
    ChildProcess game({FAKE_ACC, "--prefix", prefix, "--drive", "lap", "--rate", "100"});
    ASSERT_TRUE(car_states_flow(program.subscribe()));
    EXPECT_EQ(harness.table.call("start_telemetry_recording"),
              Json({{"file_path", folder.string()}}));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(harness.table.call("stop_telemetry_recording"), Json(nullptr));
  }

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry);
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
  const auto recorded = recording_lines(files[0]);
  ASSERT_GT(recorded.size(), 50u);
  EXPECT_EQ(recorded[0], "{\"game\":\"ACC\",\"telemetry_version\":0}");

  // The replay announces the recorded session and starts with the second car state (the first
  // only proves that the file holds car states). The provider passes at most one car state per
  // 8 ms, from a replay as from a game: a state recorded less than 8 ms after the one before it
  // may be dropped, as the game's sample after it may have been. Every other state is replayed,
  // in order, and nothing else.
  const auto printed = probe_replay(files[0]);
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front(), "{\"StartSession\":" + recorded[0] + "}");
  EXPECT_EQ(printed.back(), "\"StopSession\"");
  const double shortest_interval_ms = std::chrono::duration<double, std::milli>(
                                          telemetry::TelemetryProvider::min_car_state_interval)
                                          .count();
  std::size_t next_printed = 1;
  for (std::size_t i = 2; i < recorded.size(); ++i) {
    if (next_printed + 1 < printed.size() &&
        printed[next_printed] == "{\"CarState\":" + recorded[i] + "}") {
      ++next_printed;
      continue;
    }
    const auto state = telemetry::car_state_from_json(recorded[i]);
    ASSERT_TRUE(state.has_value()) << recorded[i];
    EXPECT_LT(state->ms_since_last_update, shortest_interval_ms)
        << "car state " << i << " is missing from the replay";
  }
  EXPECT_EQ(next_printed + 1, printed.size()) << "the replay printed what the recording lacks";
}

}  // namespace
}  // namespace commands::testing
