// What the dispatcher does before any body runs: the command names, and the rejections for a
// missing key, a value of the wrong type and a shared state not registered yet.
#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "logging/testing/log_capture.hpp"
#include "seat_fixture.hpp"

namespace commands::testing {
namespace {

// CommandTable keeps its handlers in a std::map, so names() returns them in byte order. That is
// why this list is sorted. Adding or removing a command means updating this list of 24.
TEST(Dispatcher, OffersTheTwentyFourCommands) {
  Harness harness;
  const std::vector<std::string> expected{"delete_profile",
                                          "download_profile",
                                          "effect_profile_test",
                                          "get_app_state",
                                          "get_game_id",
                                          "import_profile",
                                          "load_current_effect",
                                          "load_effect_profiles_names",
                                          "load_effect_settings",
                                          "load_effects_set",
                                          "load_profiles",
                                          "open_folder",
                                          "pause_effects",
                                          "play_effects",
                                          "save_effect_settings",
                                          "save_effects_profile",
                                          "save_effects_settings",
                                          "save_profile",
                                          "set_current_effect_set",
                                          "start_telemetry_recording",
                                          "start_telemetry_replay",
                                          "stop_telemetry_recording",
                                          "stop_telemetry_replay",
                                          "update_profile"};
  EXPECT_EQ(harness.table.names(), expected);
}

// Each case expects the rejection for the first argument that cannot be had. The second case sends
// neither key and gets effectSetName, so effectSetName is read before gain.
TEST(Dispatcher, TheFirstArgumentThatCannotBeHadRejectsTheCallBeforeItsBody) {
  struct Case {
    std::string command;
    Json arguments;
    std::string rejection;
  };
  // The seat and backrest gains must be whole numbers from 0 to 255. 256 is out of range, and 80.0
  // is refused for its type even though its value is whole.
  const Json gain = {{"seat", 80}, {"backrest", 50}};
  const std::vector<Case> cases{
      {"set_current_effect_set",
       {{"effectSetName", "INTERNAL:IMMERSIVE"}},
       "command set_current_effect_set missing required key gain"},
      {"set_current_effect_set", Json::object(),
       "command set_current_effect_set missing required key effectSetName"},
      {"set_current_effect_set",
       {{"gain", gain}, {"effectSetName", 7}},
       "command set_current_effect_set: argument effectSetName: invalid type: integer `7`, "
       "expected a string"},
      {"set_current_effect_set",
       {{"effectSetName", "x"}, {"gain", {{"seat", 256}, {"backrest", 1}}}},
       "command set_current_effect_set: argument gain: invalid value: integer `256`, expected u8"},
      {"set_current_effect_set",
       {{"effectSetName", "x"}, {"gain", {{"seat", 80.0}, {"backrest", 1}}}},
       "command set_current_effect_set: argument gain: invalid type: floating point `80.0`, "
       "expected u8"},
      {"open_folder", Json(nullptr), "command open_folder missing required key path"},
      {"delete_profile",
       {{"profile_name", "x"}},
       "command delete_profile missing required key profileName"},
      // Shared states registered only at the end of set-up.
      {"stop_telemetry_recording", Json::object(),
       "command stop_telemetry_recording: state recorder is not registered yet"},
      {"effect_profile_test", Json::object(),
       "command effect_profile_test: state replay is not registered yet"},
      {"stop_telemetry_replay", Json::object(),
       "command stop_telemetry_replay: state replay is not registered yet"},
      {"start_telemetry_replay", Json::object(),
       "command start_telemetry_replay: state replay is not registered yet"},
  };
  // A fresh Harness that is not set up is used for each case. An empty config folder and no dialog
  // requests show that the rejection came before the command body ran.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.arguments.dump());
    Harness harness(false);
    EXPECT_EQ(harness.table.call(c.command, c.arguments), rejected(c.rejection));
    EXPECT_TRUE(harness.config_tree().empty());
    EXPECT_TRUE(harness.dialogs().requests().empty());
  }
}

// Every preset field except isFavourite is present. The reader's missing-field text reaches the
// page behind the command and argument prefix, and nothing is written.
TEST(Dispatcher, APresetLackingAFieldIsRefusedWithTheReadersText) {
  Harness harness;
  Json profile = Json::parse(R"({"profileName":"Night","version":2,"author":"Me","game":"AC",
                                 "tags":[],"effectSets":[]})");
  const auto answer = harness.table.call("save_profile", {{"profile", profile}});
  ASSERT_FALSE(answer.has_value());
  const std::string text = answer.error().get<std::string>();
  EXPECT_TRUE(text.starts_with("command save_profile: argument profile: missing field"));
  EXPECT_NE(text.find("isFavourite"), std::string::npos) << text;
  EXPECT_TRUE(harness.config_tree().empty());
}

// get_app_state answers setup true because a default Harness is built already set up, and the
// extra keys change nothing.
TEST(Dispatcher, KeysACommandDoesNotReadAreIgnored) {
  Harness harness;
  EXPECT_EQ(harness.table.call("get_app_state", {{"state", "page text"}, {"other", 1}}),
            Json::parse(R"({"setup":true})"));
}

// The first name carries a newline and a forged log prefix; the second is 50 MiB long. Both start
// with INTERNAL:, so the call succeeds. Each of the two log lines must then be a single line under
// 300 characters.
TEST(Dispatcher, ANameFromThePageReachesTheLogAsOneShortLine) {
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  const Json gain = {{"seat", 80}, {"backrest", 50}};
  logging::testing::LogCapture log({"app_lib::ui_commands", "app_lib::ui_commands::v2"});
  for (const std::string& name :
       {std::string("INTERNAL:nope\n[2026-01-01 00:00:00.000] [critical] forged line"),
        "INTERNAL:" + std::string(50 * 1024 * 1024, 'B')}) {
    log.clear();
    ASSERT_TRUE(
        harness.table.call("set_current_effect_set", {{"effectSetName", name}, {"gain", gain}})
            .has_value());
    const auto lines = log.texts();
    // "Loading effect set ..." and "Going to load effects from json", as for any name.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      EXPECT_LT(line.size(), 300u);
    }
  }
  // The log still holds the long name's lines. "Loading effect set " is 19 characters and
  // "INTERNAL:" is 9, so the first 40 show 12 of the name's B's before any shortening.
  EXPECT_EQ(log.texts().front().substr(0, 40), "Loading effect set INTERNAL:BBBBBBBBBBBB");
}

}  // namespace
}  // namespace commands::testing
