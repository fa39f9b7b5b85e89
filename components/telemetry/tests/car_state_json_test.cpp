/*
 * Checks the JSON form of CarState, SessionInfo and Game. The writer must produce compact text in
 * field order, with exact round trips and null for an absent gear or a non-finite float. The
 * reader must accept blanks, any key order, unknown keys and arrays in place of records. It must
 * refuse out-of-range, mistyped, short or duplicate values with exact messages. Most tests build
 * on sample_state and its literal text sample_line.
 */
#include "telemetry/car_state_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/error.hpp"

namespace {

using telemetry::CarState;
using telemetry::Game;

// A state with a distinct value in every field, in declared order.
CarState sample_state() {
  // The values test number formatting: a double that needs 17 significant digits, and an epoch in
  // milliseconds beyond 32 bits. They also include a negative rpm and floats written in exponent
  // form (1e20, 1e-7).
  CarState s;
  s.lap = 3;
  s.ms_since_last_update = 16.666666666666668;
  s.ms_since_epoch = 1718000000123;
  s.speed_kph = 212.5f;
  s.rpm = -7;
  s.gear = 4;
  s.abs = true;
  s.yaw_delta = 0.1f;
  s.heading = {1.5707964f, 90.0f};
  s.velocity_vector = {1.0f, -2.0f, 1e20f};
  s.wheels.front_left = {0.01f, 0.02f, 0.03f};
  s.wheels.front_right = {0.04f, 0.05f, 0.06f};
  s.wheels.rear_left = {0.07f, 0.08f, 0.09f};
  s.wheels.rear_right = {1e-7f, 0.11f, 0.12f};
  s.acceleration_vector.lateral = {9.81f, 1.0f};
  s.acceleration_vector.longitudinal = {-4.905f, -0.5f};
  s.acceleration_vector.vertical = {0.0f, 0.0f};
  s.driver_input = {1.0f, 0.25f, {-0.5f, -28.64789f}, 0.0f};
  return s;
}

// Must match sample_state field for field. with_field and the spaced variant are built from this
// text, so any change to CarState's fields must be made here too.
const char* const sample_line =
    R"({"lap":3,"ms_since_last_update":16.666666666666668,"ms_since_epoch":1718000000123,)"
    R"("speed_kph":212.5,"rpm":-7,"gear":4,"abs":true,"yaw_delta":0.1,)"
    R"("heading":{"radians":1.5707964,"degrees":90.0},"velocity_vector":{"x":1.0,"y":-2.0,"z":1e20},)"
    R"("wheels":{"front_left":{"slip":0.01,"slip_angle":0.02,"suspension_travel":0.03},)"
    R"("front_right":{"slip":0.04,"slip_angle":0.05,"suspension_travel":0.06},)"
    R"("rear_left":{"slip":0.07,"slip_angle":0.08,"suspension_travel":0.09},)"
    R"("rear_right":{"slip":1e-7,"slip_angle":0.11,"suspension_travel":0.12}},)"
    R"("acceleration_vector":{"lateral":{"m_s_2":9.81,"g":1.0},)"
    R"("longitudinal":{"m_s_2":-4.905,"g":-0.5},"vertical":{"m_s_2":0.0,"g":0.0}},)"
    R"("driver_input":{"throttle_position":1.0,"brake_position":0.25,)"
    R"("steering_angle":{"radians":-0.5,"degrees":-28.64789},"clutch_position":0.0}})";

TEST(CarStateJson, WritesCompactTextInDeclaredOrder) {
  EXPECT_EQ(telemetry::to_json(sample_state()), sample_line);
  // append_json must add to existing text, not replace it.
  std::string appended = "x";
  telemetry::append_json(appended, sample_state());
  EXPECT_EQ(appended, std::string("x") + sample_line);
}

TEST(CarStateJson, RoundTripsExactly) {
  auto read = telemetry::car_state_from_json(sample_line);
  ASSERT_TRUE(read) << json::display(read.error());
  EXPECT_EQ(*read, sample_state());

  CarState big;
  // 2^64 = 18446744073709551616 is one past the largest 64-bit value. The epoch must therefore be
  // written and read as a full 128-bit integer.
  big.ms_since_epoch = static_cast<unsigned __int128>(1) << 64;
  const std::string line = telemetry::to_json(big);
  EXPECT_NE(line.find(R"("ms_since_epoch":18446744073709551616,)"), std::string::npos) << line;
  EXPECT_EQ(telemetry::car_state_from_json(line)->ms_since_epoch, big.ms_since_epoch);
}

TEST(CarStateJson, AbsentGearIsNullAndReadsFromNullOrMissingKey) {
  CarState state = sample_state();
  state.gear.reset();
  std::string line = telemetry::to_json(state);
  ASSERT_NE(line.find(R"("gear":null,)"), std::string::npos);
  EXPECT_EQ(telemetry::car_state_from_json(line)->gear, std::nullopt);
  // Removing the key together with its trailing comma keeps the line valid JSON. The reader must
  // then treat the missing gear like null.
  line.erase(line.find(R"("gear":null,)"), std::string_view(R"("gear":null,)").size());
  auto without_key = telemetry::car_state_from_json(line);
  ASSERT_TRUE(without_key) << json::display(without_key.error());
  EXPECT_EQ(*without_key, state);
}

// Non-finite floats are written as null, which no reader takes back.
TEST(CarStateJson, NotFiniteIsWrittenAsNullAndRefusedOnRead) {
  CarState state = sample_state();
  state.speed_kph = std::numeric_limits<float>::quiet_NaN();
  state.ms_since_last_update = std::numeric_limits<double>::infinity();
  const std::string line = telemetry::to_json(state);
  EXPECT_NE(line.find(R"("ms_since_last_update":null,)"), std::string::npos);
  EXPECT_NE(line.find(R"("speed_kph":null,)"), std::string::npos);
  auto read = telemetry::car_state_from_json(line);
  ASSERT_FALSE(read);
  // ms_since_last_update comes before speed_kph, so the double field fails first and the message
  // names f64.
  EXPECT_EQ(read.error().message, "invalid type: null, expected f64");
}

TEST(CarStateJson, ToleratesBlanksKeyOrderExtraKeysAndArrayForm) {
  std::string spaced;
  // Adds a space after every comma and colon, including those in nested records, plus a trailing
  // carriage return. The reader must treat all of these as blanks.
  for (const char c : std::string(sample_line)) {
    spaced += c;
    if (c == ',') spaced += ' ';
    if (c == ':') spaced += ' ';
  }
  spaced += "\r";
  auto read = telemetry::car_state_from_json(spaced);
  ASSERT_TRUE(read) << json::display(read.error());
  EXPECT_EQ(*read, sample_state());

  // Uses every accepted alternative at once: an unknown key holding nested values, keys in a new
  // order, and nested records as arrays in field order. It also puts integers where floats are
  // expected and gives velocity_vector reversed keys.
  const std::string reordered =
      R"({"extra":[1,{"a":null}],"driver_input":[1,0.25,[-0.5,-28.64789],0],"lap":3,)"
      R"("acceleration_vector":[[9.81,1],[-4.905,-0.5],[0,0]],"abs":true,"gear":4,)"
      R"("wheels":[[0.01,0.02,0.03],[0.04,0.05,0.06],[0.07,0.08,0.09],[1e-7,0.11,0.12]],)"
      R"("velocity_vector":{"z":1e20,"y":-2,"x":1},"heading":[1.5707964,90],"yaw_delta":0.1,)"
      R"("rpm":-7,"speed_kph":212.5,"ms_since_epoch":1718000000123,)"
      R"("ms_since_last_update":16.666666666666668})";
  auto mixed = telemetry::car_state_from_json(reordered);
  ASSERT_TRUE(mixed) << json::display(mixed.error());
  EXPECT_EQ(*mixed, sample_state());
}

// Replaces the value of `key` in the sample line.
std::string with_field(const std::string& key, const std::string& value) {
  std::string line = sample_line;
  const std::string pattern = "\"" + key + "\":";
  // The replaced value starts right after the colon that follows the quoted key.
  const auto start = line.find(pattern) + pattern.size();
  auto end = start;
  if (line[start] == '{') {  // a nested record: up to its closing brace
    // Counts braces until they balance. Depth reaches 1 on the opening brace, and the loop stops
    // with end one past the matching closing brace.
    for (int depth = 0; end == start || depth > 0; ++end) {
      depth += line[end] == '{' ? 1 : line[end] == '}' ? -1 : 0;
    }
  } else {
    // A plain value runs to the next comma or closing brace. The new value goes in unchanged,
    // which is how the duplicate-key case adds a second "lap".
    end = line.find_first_of(",}", start);
  }
  return line.replace(start, end - start, value);
}

TEST(CarStateJson, FieldRuleTable) {
  // Each case swaps one value in sample_line and checks the reader's exact message. It covers the
  // u32 bounds (4294967295 reads, 4294967296 does not) and the i32 bounds (-2147483648 reads,
  // 2147483648 does not). It also covers u128 (2^128-1 reads, 2^128 does not), floats or strings
  // where integers or booleans belong, -0 for the unsigned epoch, and records of the wrong length
  // or kind.
  const struct {
    std::string key;
    std::string value;
    std::string expected;  // "" when the line must read
  } cases[] = {
      {"lap", "4294967295", ""},
      {"lap", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"lap", "-1", "invalid value: integer `-1`, expected u32"},
      {"lap", "1.0", "invalid type: floating point `1.0`, expected u32"},
      {"speed_kph", "3", ""},
      {"speed_kph", "\"3\"", "invalid type: string \"3\", expected f32"},
      {"rpm", "-2147483648", ""},
      {"rpm", "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"gear", "-1", ""},
      {"gear", "1e0", "invalid type: floating point `1e0`, expected i32"},
      {"abs", "1", "invalid type: integer `1`, expected a boolean"},
      {"ms_since_epoch", "340282366920938463463374607431768211455", ""},
      {"ms_since_epoch", "340282366920938463463374607431768211456",
       "invalid value: integer `340282366920938463463374607431768211456`, expected u128"},
      {"ms_since_epoch", "-0", "invalid value: integer `-0`, expected u128"},
      {"heading", "[1]", "invalid length 1, expected struct Angle with 2 elements"},
      {"heading", "7", "invalid type: integer `7`, expected struct Angle"},
      {"velocity_vector", "[]", "invalid length 0, expected struct VelocityVector with 3 elements"},
      {"acceleration_vector", "[[1,2],[3,4]]",
       "invalid length 2, expected struct AccelerationVector with 3 elements"},
      {"abs", "true,\"lap\":4", "duplicate field `lap`"},
  };
  for (const auto& c : cases) {
    auto read = telemetry::car_state_from_json(with_field(c.key, c.value));
    // An empty expected string means the read must succeed; otherwise the message must match word
    // for word.
    EXPECT_EQ(read ? std::string() : read.error().message, c.expected) << c.key << "=" << c.value;
  }
  // An integer 3 read into a float field gives exactly 3.0f.
  EXPECT_EQ(telemetry::car_state_from_json(with_field("speed_kph", "3"))->speed_kph, 3.0f);
}

TEST(CarStateJson, ArrayFormNeedsAllThirteenFields) {
  // The array form is positional and needs all thirteen CarState fields. The error points at
  // column 12, the closing bracket of this twelve-character text.
  auto read = telemetry::car_state_from_json("[3, 16.5, 1]");
  ASSERT_FALSE(read);
  EXPECT_EQ(json::display(read.error()),
            "invalid length 3, expected struct CarState with 13 elements at line 1 column 12");
  // A record without a required key fails at its closing brace, column 9. The message names the
  // first missing field in declaration order.
  auto missing = telemetry::car_state_from_json(R"({"lap":1})");
  EXPECT_EQ(json::display(missing.error()),
            "missing field `ms_since_last_update` at line 1 column 9");
}

TEST(SessionInfoJson, WritesAndReads) {
  // 256 is refused because telemetry_version only takes values from 0 to 255 (u8).
  const telemetry::SessionInfo info{Game::F1_24, 7};
  EXPECT_EQ(telemetry::to_json(info), R"({"game":"F1 24","telemetry_version":7})");
  EXPECT_EQ(*telemetry::session_info_from_json(R"(["F1 24",7])"), info);
  EXPECT_EQ(
      telemetry::session_info_from_json(R"({"game":"AC","telemetry_version":256})").error().message,
      "invalid value: integer `256`, expected u8");
  EXPECT_EQ(telemetry::session_info_from_json(R"(["AC"])").error().message,
            "invalid length 1, expected struct SessionInfo with 2 elements");
}

// Each game must read both as a bare string and as a one-key object with a null value. Names are
// case sensitive, and the object form must hold exactly one key whose value is null.
TEST(GameJson, NamesAndForms) {
  const struct {
    Game game;
    const char* name;
  } names[] = {{Game::AssettoCorsa, "AC"},
               {Game::AssettoCorsaCompetizione, "ACC"},
               {Game::AssettoCorsaEvo, "ACEVO"},
               {Game::IRacing, "iRacing"},
               {Game::F1_24, "F1 24"}};
  for (const auto& n : names) {
    EXPECT_EQ(telemetry::json_name(n.game), n.name);
    EXPECT_EQ(telemetry::game_from_json("\"" + std::string(n.name) + "\""), n.game);
    EXPECT_EQ(telemetry::game_from_json("{\"" + std::string(n.name) + "\":null}"), n.game);
  }
  const struct {
    const char* text;
    const char* expected;
  } errors[] = {
      {R"("acc")",
       "unknown variant `acc`, expected one of `AC`, `ACC`, `ACEVO`, `iRacing`, `F1 24` at line 1 "
       "column 5"},
      {R"({"Acc":null})",
       "unknown variant `Acc`, expected one of `AC`, `ACC`, `ACEVO`, `iRacing`, `F1 24` at line 1 "
       "column 6"},
      {R"({"AC":1})", "invalid type: integer `1`, expected unit variant at line 1 column 7"},
      {R"({"AC":null,"ACC":null})",
       "invalid value: map, expected map with a single key at line 1 column 22"},
      {"3", "invalid type: integer `3`, expected enum Game at line 1 column 1"},
  };
  for (const auto& e : errors) {
    EXPECT_EQ(json::display(telemetry::game_from_json(e.text).error()), e.expected) << e.text;
  }
}

}  // namespace
