/*
 * Tests the fake game without a separate process. The page writer fills a plain byte vector, and
 * the real client reader and iracing conversion read it back. A recorded car state must come out
 * with its values intact. A second test writes a small gzip recording and checks that
 * RecordingFeed moves from state to state at the recorded gaps and ends after the last one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "drive.hpp"
#include "gaugelet/iracing_client.hpp"
#include "gaugelet/testing/memory_page_access.hpp"
#include "page_writer.hpp"
#include "recording_feed.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_writer.hpp"
#include "telemetry/sources/iracing_conversion.hpp"

namespace fake_iracing {
namespace {

using namespace std::chrono_literals;
using telemetry::CarState;

// The page in plain memory; each wait publishes the next queued sample.
class MemoryGame final : public gaugelet::testing::MemoryPageAccess {
 public:
  explicit MemoryGame(std::vector<std::byte>& page, PageWriter& writer, std::vector<Sample> queue)
      : MemoryPageAccess(page), writer_(writer), queue_(std::move(queue)) {}
  void wait_for_data(std::chrono::milliseconds) override {
    // Each wait publishes the next sample, so the reader finds a new tick exactly when it waits.
    // Once the queue is empty, waits publish nothing.
    if (next_ < queue_.size()) writer_.publish(queue_[next_++]);
  }

 private:
  PageWriter& writer_;
  std::vector<Sample> queue_;
  std::size_t next_ = 0;
};

CarState recorded_state() {
  CarState s;
  s.lap = 4;
  s.speed_kph = 180.0f;
  s.rpm = 7200;
  s.gear = 5;
  s.abs = true;
  s.heading = {0.5f, 28.64789f};
  s.velocity_vector = {50.0f, 1.0f, -0.5f};
  s.wheels.front_left.suspension_travel = 0.04f;
  s.wheels.rear_right.suspension_travel = 12.0f;
  s.acceleration_vector.lateral = {1.962f, 0.2f};
  s.acceleration_vector.longitudinal = {-9.81f, -1.0f};
  s.driver_input = {0.8f, 0.1f, {-0.25f, -14.323945f}, 0.3f};
  return s;
}

// What the fake game writes for a recorded state reads back, through the real reader and
// conversion, as that state.
TEST(FakeGamePage, RecordedStatesReadBackThroughTheReader) {
  const auto vars = published_variables();
  std::vector<std::byte> page(PageWriter::page_size(vars));
  PageWriter writer(page, vars, 60);
  writer.set_session_info(session_info_text());
  // One scripted sample is published before the client attaches, so the page already carries a
  // ticked buffer.
  writer.publish(scripted_drive(0));

  const CarState recorded = recorded_state();
  auto client =
      gaugelet::IRacingClient::attach(
          std::make_unique<MemoryGame>(page, writer, std::vector{sample_from_car_state(recorded)}))
          .value();
  // The read must finish within one second.
  const auto frame = gaugelet::read_iracing_frame(client, std::chrono::steady_clock::now() + 1s);
  ASSERT_TRUE(frame) << frame.error().message;
  ASSERT_TRUE(frame->session_info);

  const CarState read = telemetry::iracing_frame_to_car_state(*frame, {});
  EXPECT_EQ(read.lap, recorded.lap);
  EXPECT_FLOAT_EQ(read.speed_kph, recorded.speed_kph);
  EXPECT_NEAR(read.rpm, recorded.rpm, 10);  // the reader truncates before its factor of 10
  EXPECT_EQ(read.gear, recorded.gear);
  EXPECT_EQ(read.abs, recorded.abs);
  EXPECT_EQ(read.heading.radians, recorded.heading.radians);
  EXPECT_EQ(read.velocity_vector, recorded.velocity_vector);
  // 12.0 is kept even though it is far above the front wheel's 0.04, so large values also survive
  // the round trip.
  EXPECT_FLOAT_EQ(read.wheels.front_left.suspension_travel, 0.04f);
  EXPECT_FLOAT_EQ(read.wheels.rear_right.suspension_travel, 12.0f);
  EXPECT_FLOAT_EQ(read.acceleration_vector.lateral.m_s_2, 1.962f);
  EXPECT_FLOAT_EQ(read.acceleration_vector.longitudinal.g, -1.0f);
  EXPECT_EQ(read.driver_input.throttle_position, 0.8f);
  EXPECT_EQ(read.driver_input.brake_position, 0.1f);
  EXPECT_EQ(read.driver_input.clutch_position, 0.3f);
  EXPECT_EQ(read.driver_input.steering_angle.radians, -0.25f);
}

TEST(FakeGameRecording, StatesFollowTheRecordedGaps) {
  // The process id keeps the file names of runs made at the same time apart.
  const auto path = std::filesystem::temp_directory_path() /
                    ("fake_iracing_feed_" + std::to_string(::getpid()) + ".jsonl.gz");
  {
    telemetry::GzipWriter out(telemetry::UniqueFile(std::fopen(path.c_str(), "wb")), {});
    const telemetry::SessionInfo session{telemetry::Game::IRacing, 0};
    ASSERT_TRUE(out.write(telemetry::to_json(session) + "\n"));
    for (std::uint32_t lap : {1u, 2u, 3u}) {
      CarState s;
      s.lap = lap;
      // The first state has gap 0 and the others 100 ms, so the states sit at 0, 0.1 and 0.2 s.
      s.ms_since_last_update = lap == 1 ? 0.0 : 100.0;
      ASSERT_TRUE(out.write(telemetry::to_json(s) + "\n"));
    }
    ASSERT_TRUE(out.finish());
  }
  RecordingFeed feed(path.string());
  EXPECT_EQ(feed.at(0.0)->lap, 1u);
  // 0.099 is still before the second state's 0.1 s mark.
  EXPECT_EQ(feed.at(0.099)->lap, 1u);
  EXPECT_EQ(feed.at(0.1)->lap, 2u);
  EXPECT_EQ(feed.at(0.15)->lap, 2u);
  // At 0.2 the feed moves to the third state and reaches the end of the file, so nothing is
  // returned.
  EXPECT_EQ(feed.at(0.2), std::nullopt);  // the last state ends the recording
  std::filesystem::remove(path);

  // The constructor's open fails and throws before anything is read.
  EXPECT_THROW(RecordingFeed("/nonexistent/recording.jsonl.gz"), std::runtime_error);
}

}  // namespace
}  // namespace fake_iracing
