/*
 * Tests apply_f1_24_datagram, which reads one datagram into an F124State and returns an outcome
 * naming what it did. Helpers build a zeroed datagram with the packet id at byte 6 and the
 * player's car index at byte 27, plus a marked state whose two values reveal whether a datagram
 * changed the snapshot. The cases pin field offsets within the player's car-telemetry record and
 * the motion-ex block. They check that each packet type leaves the other's part alone, and that
 * short, out-of-range or other datagrams change nothing.
 */
#include "gaugelet/f1_24_packets.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gaugelet::f1_24 {
namespace {

template <typename T>
void put(std::vector<std::byte>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));  // the test machine is little-endian
}

// Id and player are written only when the size reaches their bytes, so sizes 0 and 28 model
// datagrams too short for a header.
std::vector<std::byte> packet(std::uint8_t id, std::size_t size, std::uint8_t player = 0) {
  std::vector<std::byte> bytes(size);
  if (size > 6) put<std::uint8_t>(bytes, 6, id);
  if (size > 27) put<std::uint8_t>(bytes, 27, player);
  return bytes;
}

F124State marked_state() {
  F124State state;
  state.car_telemetry.speed = 111;
  state.motion.chassis_yaw = 2.5f;
  return state;
}

TEST(F124Packets, CarTelemetryOfThePlayersCar) {
  auto bytes = packet(6, 29 + 60 * 22, 3);
  // Car records are 60 bytes each after a 29-byte header, so car 3 starts at 29 + 180.
  const std::size_t r = 29 + 60 * 3;  // 209
  ASSERT_EQ(r, 209u);
  put<std::uint16_t>(bytes, r + 0, 287);
  put<float>(bytes, r + 2, 0.75f);
  put<float>(bytes, r + 6, -0.5f);
  put<float>(bytes, r + 10, 0.25f);
  put<std::uint8_t>(bytes, r + 14, 40);
  put<std::int8_t>(bytes, r + 15, -1);
  put<std::uint16_t>(bytes, r + 16, 11500);
  put<std::uint16_t>(bytes, r + 38, 105);
  put<float>(bytes, r + 52, 23.5f);  // tyres_pressure[3]
  // Of these four surface bytes only the 11 is expected back; 12 and 255 are expected to read as
  // 0.
  const std::uint8_t surfaces[4] = {0, 12, 11, 255};
  std::memcpy(bytes.data() + r + 56, surfaces, 4);
  put<std::uint16_t>(bytes, 29, 999);  // car 0 must not be read

  F124State state = marked_state();
  EXPECT_EQ(apply_f1_24_datagram(state, bytes), PacketOutcome::CarTelemetry);
  const auto& car = state.car_telemetry;
  EXPECT_EQ(car.speed, 287);
  EXPECT_EQ(car.throttle, 0.75f);
  EXPECT_EQ(car.steer, -0.5f);
  EXPECT_EQ(car.brake, 0.25f);
  EXPECT_EQ(car.clutch, 40);
  EXPECT_EQ(car.gear, -1);
  EXPECT_EQ(car.engine_rpm, 11500);
  EXPECT_EQ(car.engine_temperature, 105);
  EXPECT_EQ(car.tyres_pressure[3], 23.5f);
  EXPECT_EQ(car.surface_type, (Wheels<std::uint8_t>{0, 0, 11, 0}));
  EXPECT_EQ(state.motion.chassis_yaw, 2.5f);  // the other packet's part is kept
}

TEST(F124Packets, MotionExBlock) {
  // The motion-ex block is 208 bytes after the header, and its four-wheel float arrays take 16
  // bytes each.
  auto bytes = packet(13, 29 + 208);
  for (std::size_t k = 0; k < 4; ++k) {
    put<float>(bytes, 29 + 0 + 4 * k, -20.0f - k);  // suspension_position
    put<float>(bytes, 29 + 64 + 4 * k, 0.1f * k);   // wheel_slip_ratio
    put<float>(bytes, 29 + 80 + 4 * k, -0.2f * k);  // wheel_slip_angle
  }
  // Front wheels angle sits at block offset 168 and chassis yaw at 204, the block's last float.
  put<float>(bytes, 29 + 168, 0.3f);
  put<float>(bytes, 29 + 204, -1.25f);
  F124State state = marked_state();
  EXPECT_EQ(apply_f1_24_datagram(state, bytes), PacketOutcome::MotionEx);
  EXPECT_EQ(state.motion.suspension_position, (Wheels<float>{-20, -21, -22, -23}));
  EXPECT_EQ(state.motion.wheel_slip_ratio[2], 0.1f * 2);
  EXPECT_EQ(state.motion.wheel_slip_angle[3], -0.2f * 3);
  EXPECT_EQ(state.motion.front_wheels_angle, 0.3f);
  EXPECT_EQ(state.motion.chassis_yaw, -1.25f);
  EXPECT_EQ(state.car_telemetry.speed, 111);
}

TEST(F124Packets, DatagramsThatLeaveTheSnapshotUnchanged) {
  struct Case {
    std::vector<std::byte> bytes;
    PacketOutcome outcome;
  };
  // Under 29 bytes there is no header, while a header with too few record bytes is Truncated, as
  // is a motion-ex block of 207. Player 22 or 255 is past the 22 cars, and player 2 with only 59
  // of its 60 record bytes counts as out of range. Ids 0 and 2 are other packets.
  const std::vector<Case> cases = {
      {packet(6, 0), PacketOutcome::NoHeader},
      {packet(6, 28), PacketOutcome::NoHeader},
      {packet(6, 29), PacketOutcome::Truncated},
      {packet(6, 29 + 59), PacketOutcome::Truncated},
      {packet(13, 29 + 207), PacketOutcome::Truncated},
      {packet(6, 29 + 60 * 22, 22), PacketOutcome::PlayerOutOfRange},
      {packet(6, 29 + 60 * 22, 255), PacketOutcome::PlayerOutOfRange},
      {packet(6, 29 + 60 * 2 + 59, 2), PacketOutcome::PlayerOutOfRange},
      {packet(0, 1000), PacketOutcome::OtherPacket},
      {packet(2, 1000), PacketOutcome::OtherPacket},
  };
  for (const auto& c : cases) {
    F124State state = marked_state();
    EXPECT_EQ(apply_f1_24_datagram(state, c.bytes), c.outcome) << c.bytes.size();
    // Every outcome other than a read must leave both marked values as they were.
    EXPECT_EQ(state, marked_state()) << c.bytes.size();
  }
}

// Two records end exactly where car 1's record ends, so a record that reaches the datagram's last
// byte is still read.
TEST(F124Packets, LastCarRecordEndingAtTheDatagramsEndIsRead) {
  auto bytes = packet(6, 29 + 60 * 2, 1);
  put<std::uint16_t>(bytes, 29 + 60, 200);
  F124State state;
  EXPECT_EQ(apply_f1_24_datagram(state, bytes), PacketOutcome::CarTelemetry);
  EXPECT_EQ(state.car_telemetry.speed, 200);
}

}  // namespace
}  // namespace gaugelet::f1_24
