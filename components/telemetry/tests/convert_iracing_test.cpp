/*
 * Checks iracing_frame_to_car_state against hand-built frames. frame_of packs chosen variables
 * into a byte buffer with a name-keyed table of types and offsets, convert runs the conversion on
 * it, and a table of cases pairs each variable set with a check on the resulting CarState. The
 * cases pin down unit conversions and range limits. They also fix which VarTypes each field
 * accepts, with other types leaving the field at its default, and how NaN is handled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "telemetry/sources/iracing_conversion.hpp"

namespace telemetry {
namespace {

using gaugelet::IRacingFrame;
using gaugelet::VarType;

// One variable to place in a frame; its value is held as a double and narrowed to the variable's
// type when encoded.
struct Var {
  std::string name;
  VarType type;
  double value;
};

// A frame holding each variable once, encoded in its type.
IRacingFrame frame_of(const std::vector<Var>& vars) {
  IRacingFrame frame;
  auto table = std::make_shared<gaugelet::VarTable>();
  for (const Var& var : vars) {
    // Variables are laid end to end with no padding, each starting at the buffer's size before it
    // grew. For example, a Double then a Float sit at offsets 0 and var_type_size(Double).
    const auto offset = static_cast<std::int32_t>(frame.data.size());
    const std::size_t size = gaugelet::var_type_size(var.type);
    // The buffer is grown before `at` is taken because resize may move the storage, which would
    // leave an earlier pointer dangling.
    frame.data.resize(frame.data.size() + size);
    std::byte* at = frame.data.data() + offset;
    switch (var.type) {
      case VarType::Char:
      case VarType::Bool: {
        // Char and Bool are narrowed to an unsigned 8-bit value, so a Char of 200 is stored as
        // 200, which the Gear case below expects to be out of range.
        const auto v = static_cast<std::uint8_t>(var.value);
        std::memcpy(at, &v, size);
        break;
      }
      case VarType::Int:
      case VarType::BitField: {
        const auto v = static_cast<std::int32_t>(var.value);
        std::memcpy(at, &v, size);
        break;
      }
      case VarType::Float: {
        const auto v = static_cast<float>(var.value);
        std::memcpy(at, &v, size);
        break;
      }
      case VarType::Double:
        std::memcpy(at, &var.value, size);
        break;
    }
    (*table)[var.name] = {var.type, offset, 1, false, var.name, "", ""};
  }
  frame.vars = std::move(table);
  return frame;
}

CarState convert(const std::vector<Var>& vars) {
  // Each call builds a fresh frame, so the cases never see each other's variables.
  return iracing_frame_to_car_state(frame_of(vars), SampleTiming{});
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct Case {
  const char* what;
  std::vector<Var> vars;
  std::function<void(const CarState&)> check;
};

TEST(IRacingConversion, FieldsFollowTheirVariables) {
  // Worked RPM case: 6000 × π/30 ≈ 628.3 becomes a whole 628, and times 10 gives 6280. For 2.1e9,
  // the whole-number step gives about 219,911,486, which fits in int32, but times 10 is about
  // 2.2e9, past 2,147,483,647, so the result saturates to kMax. -1e12 saturates at kMin, NaN gives
  // 0, and an Int RPM is ignored. Speed 20 m/s times 3.6 is 72 km/h.
  const std::vector<Case> cases = {
      {"RPM 6000 goes through pi/30 and times 10",
       {{"RPM", VarType::Double, 6000}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, 6280); }},
      {"RPM as Float",
       {{"RPM", VarType::Float, 6000}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, 6280); }},
      {"RPM NaN", {{"RPM", VarType::Double, kNaN}}, [](const CarState& s) { EXPECT_EQ(s.rpm, 0); }},
      {"RPM far above range saturates",
       {{"RPM", VarType::Double, 1e12}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, kMax); }},
      {"RPM whose tenth fits but whole does not",
       {{"RPM", VarType::Double, 2.1e9}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, kMax); }},
      {"RPM far below range saturates",
       {{"RPM", VarType::Double, -1e12}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, kMin); }},
      {"RPM as Int is not read",
       {{"RPM", VarType::Int, 6000}},
       [](const CarState& s) { EXPECT_EQ(s.rpm, 0); }},
      {"Speed in m/s",
       {{"Speed", VarType::Double, 20}},
       [](const CarState& s) { EXPECT_FLOAT_EQ(s.speed_kph, 72.0f); }},
      {"Speed NaN stays NaN",
       {{"Speed", VarType::Float, kNaN}},
       [](const CarState& s) { EXPECT_TRUE(std::isnan(s.speed_kph)); }},
      {"lateral acceleration divided by 10, then by g",
       {{"LatAccel_ST", VarType::Float, 9.81}},
       [](const CarState& s) {
         // The _ST accelerations are divided by 10 for m/s², and that result by 9.81 for g, so
         // 9.81 gives 0.981 and 0.1 g.
         EXPECT_FLOAT_EQ(s.acceleration_vector.lateral.m_s_2, 0.981f);
         EXPECT_FLOAT_EQ(s.acceleration_vector.lateral.g, 0.1f);
       }},
      {"longitudinal and vertical acceleration",
       {{"LongAccel_ST", VarType::Float, -19.62}, {"VertAccel_ST", VarType::Float, 98.1}},
       [](const CarState& s) {
         // -19.62 gives -1.962 m/s² and -0.2 g, and 98.1 gives 9.81 m/s² and exactly 1 g. A Double
         // acceleration is not read at all.
         EXPECT_FLOAT_EQ(s.acceleration_vector.longitudinal.m_s_2, -1.962f);
         EXPECT_FLOAT_EQ(s.acceleration_vector.longitudinal.g, -0.2f);
         EXPECT_FLOAT_EQ(s.acceleration_vector.vertical.m_s_2, 9.81f);
         EXPECT_FLOAT_EQ(s.acceleration_vector.vertical.g, 1.0f);
       }},
      {"acceleration as Double is not read",
       {{"LatAccel_ST", VarType::Double, 9.81}},
       [](const CarState& s) { EXPECT_EQ(s.acceleration_vector.lateral, Acceleration{}); }},
      {"Gear from an Int",
       {{"Gear", VarType::Int, 3}},
       [](const CarState& s) { EXPECT_EQ(s.gear, 3); }},
      {"reverse Gear from an Int",
       {{"Gear", VarType::Int, -1}},
       [](const CarState& s) { EXPECT_EQ(s.gear, -1); }},
      {"Gear -128 from an Int",
       {{"Gear", VarType::Int, -128}},
       [](const CarState& s) { EXPECT_EQ(s.gear, -128); }},
      {"Gear 128 from an Int is out of range",
       {{"Gear", VarType::Int, 128}},
       [](const CarState& s) { EXPECT_EQ(s.gear, std::nullopt); }},
      {"Gear 5 from a Char",
       {{"Gear", VarType::Char, 5}},
       [](const CarState& s) { EXPECT_EQ(s.gear, 5); }},
      {"Gear 200 from a Char is out of range",
       {{"Gear", VarType::Char, 200}},
       [](const CarState& s) { EXPECT_EQ(s.gear, std::nullopt); }},
      {"Gear from a Float is not read",
       {{"Gear", VarType::Float, 3}},
       [](const CarState& s) { EXPECT_EQ(s.gear, std::nullopt); }},
      {"no Gear", {}, [](const CarState& s) { EXPECT_EQ(s.gear, std::nullopt); }},
      {"Lap from a BitField",
       {{"Lap", VarType::BitField, 7}},
       [](const CarState& s) { EXPECT_EQ(s.lap, 7u); }},
      {"Lap as Int gives 0",
       {{"Lap", VarType::Int, 7}},
       [](const CarState& s) { EXPECT_EQ(s.lap, 0u); }},
      {"ABS from a Bool",
       {{"BrakeABSactive", VarType::Bool, 1}},
       [](const CarState& s) { EXPECT_TRUE(s.abs); }},
      {"ABS from a Char",
       {{"BrakeABSactive", VarType::Char, 2}},
       [](const CarState& s) { EXPECT_TRUE(s.abs); }},
      {"ABS from an Int is not read",
       {{"BrakeABSactive", VarType::Int, 1}},
       [](const CarState& s) { EXPECT_FALSE(s.abs); }},
      {"rumble pitch 0 falls back to the shock deflection",
       {{"TireLF_RumblePitch", VarType::Float, 0}, {"LFshockDefl", VarType::Float, 0.05}},
       [](const CarState& s) { EXPECT_FLOAT_EQ(s.wheels.front_left.suspension_travel, 0.05f); }},
      {"rumble pitch wins over the shock deflection",
       {{"TireRR_RumblePitch", VarType::Float, 40}, {"RRshockDefl", VarType::Float, 0.05}},
       [](const CarState& s) { EXPECT_FLOAT_EQ(s.wheels.rear_right.suspension_travel, 40.0f); }},
      {"no rumble pitch gives 0 whatever the shock deflection",
       {{"RFshockDefl", VarType::Float, 0.05}},
       [](const CarState& s) { EXPECT_EQ(s.wheels.front_right.suspension_travel, 0.0f); }},
      {"rumble pitch 0 without a shock deflection gives 0",
       {{"TireLR_RumblePitch", VarType::Float, 0}},
       [](const CarState& s) { EXPECT_EQ(s.wheels.rear_left.suspension_travel, 0.0f); }},
      {"Yaw in radians",
       {{"Yaw", VarType::Float, 1}},
       [](const CarState& s) {
         // Yaw is taken as radians unchanged, and degrees are derived from it: 1 rad × 180/π ≈
         // 57.29578.
         EXPECT_EQ(s.heading.radians, 1.0f);
         EXPECT_FLOAT_EQ(s.heading.degrees, 57.29578f);
       }},
      {"driver input",
       {{"Throttle", VarType::Float, 0.75},
        {"Brake", VarType::Float, 0.25},
        {"Clutch", VarType::Float, 1},
        {"SteeringWheelAngle", VarType::Float, -0.5}},
       [](const CarState& s) {
         EXPECT_EQ(s.driver_input.throttle_position, 0.75f);
         EXPECT_EQ(s.driver_input.brake_position, 0.25f);
         EXPECT_EQ(s.driver_input.clutch_position, 1.0f);
         EXPECT_EQ(s.driver_input.steering_angle.radians, -0.5f);
         // -0.5 rad × 180/π ≈ -28.64789 degrees; the radians pass through unchanged.
         EXPECT_FLOAT_EQ(s.driver_input.steering_angle.degrees, -28.64789f);
       }},
      {"NaN throttle passes through",
       {{"Throttle", VarType::Float, kNaN}},
       [](const CarState& s) { EXPECT_TRUE(std::isnan(s.driver_input.throttle_position)); }},
      {"velocity",
       {{"VelocityX", VarType::Float, 1.5},
        {"VelocityY", VarType::Float, -2},
        {"VelocityZ", VarType::Float, 0.25}},
       [](const CarState& s) {
         // VelocityX, Y and Z fill the vector's three components in that order.
         EXPECT_EQ(s.velocity_vector, (VelocityVector{1.5f, -2.0f, 0.25f}));
       }},
  };
  // Gear accepts Int and Char only within -128..127, so 128 and a Char of 200 give no gear. Lap is
  // read only from a BitField, and ABS from a Bool or Char with any non-zero value. A wheel's
  // travel is its rumble pitch when present and non-zero, its shock deflection only when the pitch
  // is present but 0, and 0 when the pitch is missing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SCOPED_TRACE tags any failure inside check with the case text, since the checks themselves
    // carry no message.
    c.check(convert(c.vars));
  }
}

TEST(IRacingConversion, EmptyFrameGivesAZeroStateWithItsTimes) {
  // The expected value is a default CarState with only the two times filled in. Equality therefore
  // shows that no missing variable yields a value and that both times come from the SampleTiming;
  // `taken` has no counterpart set in the expected state.
  const CarState state =
      iracing_frame_to_car_state(frame_of({}), SampleTiming{.ms_since_last_update = 16.5,
                                                            .ms_since_epoch = 1'700'000'000'123,
                                                            .taken = Clock::now()});
  CarState expected;
  expected.ms_since_epoch = 1'700'000'000'123;
  expected.ms_since_last_update = 16.5;
  EXPECT_EQ(state, expected);
}

}  // namespace
}  // namespace telemetry
