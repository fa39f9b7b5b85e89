// A session of the fake game recorded through the provider and replayed: the game shows a sample
// every 2 ms, the provider passes on one per 8 ms at most, so each recorded line's own interval is
// a fraction of the time between two lines. The replay must still last as long as the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acc_game_pages.hpp"
#include "fake_common/testing/child_process.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/recorder.hpp"
#include "telemetry/replay.hpp"
#include "telemetry/sources/acc.hpp"
#include "test_names.hpp"

namespace fake_acc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fake_common::testing::ChildProcess;
using telemetry::Clock;
using telemetry::TelemetryMessage;

// Every message until the next StopSession, or none when it does not come within `timeout`.
std::optional<std::vector<TelemetryMessage>> until_stop(
    telemetry::TelemetryProvider::Receiver& receiver, Clock::duration timeout) {
  std::vector<TelemetryMessage> messages;
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up) {
    auto polled = receiver.recv_for(give_up - Clock::now());
    auto* message = std::get_if<TelemetryMessage>(&polled);
    if (message == nullptr) continue;
    if (std::holds_alternative<telemetry::StopSession>(*message)) return messages;
    messages.push_back(std::move(*message));
  }
  return std::nullopt;
}

std::vector<telemetry::CarState> recorded_states(const fs::path& path) {
  telemetry::GzipLineReader reader(
      telemetry::file_input(telemetry::UniqueFile(std::fopen(path.string().c_str(), "rb"))));
  std::vector<telemetry::CarState> states;
  std::string line;
  EXPECT_TRUE(reader.read_line(line).has_value());  // the session's header
  for (;;) {
    auto read = reader.read_line(line);
    EXPECT_TRUE(read.has_value());
    if (!read || *read == 0) return states;
    auto state = telemetry::car_state_from_json(line);
    EXPECT_TRUE(state.has_value()) << line;
    if (state) states.push_back(*state);
  }
}

double in_ms(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Removes the folder when the test ends, however it ends.
struct RemovedAtExit {
  const fs::path& path;
  ~RemovedAtExit() {
    std::error_code error;
    fs::remove_all(path, error);
    EXPECT_FALSE(error) << "cannot remove " << path.string() << ": " << error.message();
  }
};

// Tells the recorder to stop when the scope ends, however it ends: declared after the recorder's
// thread, it goes first, so that the thread's join does not wait for a stop that never comes.
struct StoppedAtExit {
  const telemetry::RecorderStopChannel::Sender& stop;
  ~StoppedAtExit() { stop.send({}); }
};

TEST(AccReplay, ARecordingOfAFastGameReplaysInTheTimeItWasRecorded) {
  const fs::path folder =
      fs::temp_directory_path() / ("drevane_acc_replay_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const RemovedAtExit remove_folder{folder};
  const std::string prefix = testing::unique_prefix();

  // Record about 3 s of the game.
  {
    std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
    sources.push_back(telemetry::make_acc_source(prefixed_page_names(prefix)));
    telemetry::TelemetryProvider provider(std::move(sources));
    auto receiver = provider.subscribe_telemetry();
    auto [stop_recording, stop_rx] = telemetry::RecorderStopChannel::create();
    std::jthread recorder(telemetry::recorder_thread_main, std::move(stop_rx),
                          provider.subscribe_telemetry(), folder, std::nullopt,
                          telemetry::local_time_now, telemetry::RecorderTiming{});
    const StoppedAtExit stop_recorder{stop_recording};
    ChildProcess acc({FAKE_ACC_PATH, "--prefix", prefix, "--drive", "lap", "--rate", "500"});
    auto polled = receiver.recv_for(10s);
    ASSERT_TRUE(std::holds_alternative<TelemetryMessage>(polled));
    ASSERT_TRUE(
        std::holds_alternative<telemetry::StartSession>(std::get<TelemetryMessage>(polled)));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(acc.stop(), 0);
    ASSERT_TRUE(until_stop(receiver, 5s).has_value());
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const auto recorded = recorded_states(files[0]);
  ASSERT_GT(recorded.size(), 100u);
  const auto recorded_ms =
      static_cast<double>(recorded.back().ms_since_epoch - recorded.front().ms_since_epoch);
  double intervals_ms = 0;
  for (std::size_t i = 1; i < recorded.size(); ++i) {
    intervals_ms += recorded[i].ms_since_last_update;
  }
  // The case at hand: the lines' own intervals add up to well under the session's length. A
  // machine too busy to let the provider fetch every few milliseconds records another case.
  if (intervals_ms >= 0.9 * recorded_ms) {
    GTEST_SKIP() << "the recording does not show the case: its " << recorded.size()
                 << " lines' intervals add up to " << intervals_ms << " ms of " << recorded_ms
                 << " ms recorded, the provider did not fetch often enough on this machine";
  }

  // Replay it.
  telemetry::Replay replay = telemetry::build_replay();
  std::vector<std::unique_ptr<telemetry::TelemetrySource>> sources;
  sources.push_back(std::move(replay.source));
  telemetry::TelemetryProvider provider(std::move(sources),
                                        telemetry::ProviderOptions{.check_interval = 20ms});
  auto receiver = provider.subscribe_telemetry();
  auto file = telemetry::open_replay_file(files[0]);
  ASSERT_TRUE(file.has_value()) << file.error();
  const auto began = Clock::now();
  ASSERT_TRUE(replay.controller.start_replay_checked(std::move(*file), 5s).has_value());
  const auto replayed =
      until_stop(receiver, 3 * std::chrono::milliseconds(static_cast<long>(recorded_ms)) + 10s);
  const double replayed_ms = in_ms(Clock::now() - began);
  ASSERT_TRUE(replayed.has_value());
  std::size_t car_states = 0;
  for (const auto& message : *replayed) {
    car_states += std::holds_alternative<telemetry::CarState>(message) ? 1 : 0;
  }

  // Every line but the first, which only proves the recording, is held back for its share of the
  // session (the first step from its stamp is a millisecond short at most).
  EXPECT_GE(replayed_ms, 0.95 * recorded_ms) << "the lines' intervals add up to " << intervals_ms;
  EXPECT_LE(replayed_ms, 1.5 * recorded_ms + 2000.0);
  EXPECT_GE(car_states, (recorded.size() - 1) * 9 / 10);
}

}  // namespace
}  // namespace fake_acc
