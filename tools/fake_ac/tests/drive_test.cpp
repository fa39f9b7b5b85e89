// The drives that the UDP fake games play: a recording is played at its recorded pace and
// repeated; the scripted lap stays within what the games' packets can carry.
#include "drive.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ac_wire.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_writer.hpp"
#include "telemetry/sources/ac_udp_convert.hpp"

namespace {

// The file name carries the process id, so test processes running at the same time do not clash.
// Write failures count as test failures, but the path is still returned.
std::filesystem::path write_recording(const std::vector<telemetry::CarState>& states) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("fake-drive-test-" + std::to_string(::getpid()) + ".jsonl.gz");
  telemetry::GzipWriter writer(telemetry::UniqueFile(std::fopen(path.c_str(), "wb")), {});
  EXPECT_TRUE(writer.write(telemetry::to_json(telemetry::SessionInfo{}) + "\n"));
  for (const auto& state : states) EXPECT_TRUE(writer.write(telemetry::to_json(state) + "\n"));
  EXPECT_TRUE(writer.finish());
  return path;
}

TEST(RecordedDrive, PlaysAtTheRecordedPaceAndRepeats) {
  std::vector<telemetry::CarState> states(3);
  states[0].speed_kph = 10;
  states[1].speed_kph = 20;
  // The times become 0, 0.5 and 0.75 s. The first state's gap is ignored.
  states[1].ms_since_last_update = 500;
  states[2].speed_kph = 30;
  states[2].ms_since_last_update = 250;
  const auto path = write_recording(states);
  const auto drive = fake_udp::RecordedDrive::load(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(drive.has_value()) << drive.error();

  const struct {
    double seconds;
    float speed;
  } cases[] = {{0.0, 10}, {0.49, 10}, {0.5, 20}, {0.74, 20}, {0.75, 10}, {1.3, 20}};
  for (const auto& c : cases) EXPECT_EQ(drive->at(c.seconds).speed_kph, c.speed) << c.seconds;
}

TEST(RecordedDrive, RefusesWhatIsNotARecording) {
  // Both a missing file and a recording with its session line but no car states must be refused.
  EXPECT_FALSE(fake_udp::RecordedDrive::load("/nonexistent/recording.jsonl.gz").has_value());
  const auto empty = write_recording({});
  EXPECT_FALSE(fake_udp::RecordedDrive::load(empty).has_value());
  std::filesystem::remove(empty);
}

// Goes state → record → datagram → record → state and expects the state it started from. The times
// 1, 20, 33, 42.5 and 55 s fall in every phase of the lap. The timing fields are passed back in
// because the record does not carry them.
TEST(AcFakeGame, ScriptedDriveRecordsConvertBackToTheDrive) {
  for (const double seconds : {1.0, 20.0, 33.0, 42.5, 55.0}) {
    const telemetry::CarState drive = fake_udp::scripted_car_state(seconds);
    const auto datagram = fake_ac::car_info_datagram(fake_ac::car_info_from_state(drive));
    const auto message = gaugelet::ac_udp::decode_datagram(datagram);
    ASSERT_TRUE(message.has_value());
    telemetry::CarState back =
        telemetry::ac_car_info_to_car_state(std::get<gaugelet::ac_udp::RtCarInfo>(*message),
                                            drive.ms_since_last_update, drive.ms_since_epoch);
    EXPECT_EQ(back, drive) << seconds;
  }
}

}  // namespace
