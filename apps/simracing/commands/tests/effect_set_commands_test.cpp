// The commands that choose what the seat plays: built-in and custom sets, a tuned list, the
// settings that apply a set, pause and play.
#include <gtest/gtest.h>

#include "effects/default_effect_sets.hpp"
#include "logging/testing/log_capture.hpp"
#include "seat_fixture.hpp"

namespace commands::testing {
namespace {

using effects::EffectSetKind;
using telemetry::Game;

// Gains in whole-number page units. The log turns 80 and 50 into seat:0.8 and backrest:0.5,
// dividing by 100.
const Json kGain = {{"seat", 80}, {"backrest", 50}};

// The summary the seat should play for a built-in set of one game and kind, at the seat fixture's
// rate.
std::vector<EffectSummary> builtin(Game game, EffectSetKind kind, float seat, float backrest) {
  return summary(effects::default_effect_set(game, kind, kRate, seat, backrest));
}

// One abs effect with relativeGain 0.5, used to check how a preset's gain combines with the page's
// gains.
constexpr std::string_view kNightPreset =
    R"({"profileName":"Night","version":2,"author":"Me","game":"AC","tags":[],)"
    R"("isFavourite":false,"effectSets":[{"effectName":"abs","activeZones":[{"zoneName":)"
    R"("seatFrontLeft","amplitude":0.5}],"relativeGain":0.5,"customizations":null}]})";

// The readiness checks come in this order: app set up, effect manager, seat, then sample rate. The
// name "../not a name" is never refused as a name, so each slot check comes before the name check.
// Both commands use the same order.
TEST(EffectSetCommands, TheSlotChecksComeFirstInTheirOrder) {
  struct Case {
    std::string what;
    bool set_up;
    bool manager;
    bool seat_and_rate;
    std::string rejection;
  };
  // The second case lacks both the manager and the seat but is refused for the manager, so the
  // manager is checked first.
  for (const Case& c : std::vector<Case>{
           {"before set-up", false, true, true, "App not ready"},
           {"no effect manager (and no seat)", true, false, false, "Effect state not ready"},
           {"no seat", true, true, false, "Seat not ready"},
       }) {
    SCOPED_TRACE(c.what);
    Harness harness(c.set_up);
    ScriptedSeat seat;
    if (c.manager) seat.install(harness, c.seat_and_rate);
    EXPECT_EQ(harness.table.call("set_current_effect_set",
                                 {{"effectSetName", "../not a name"}, {"gain", kGain}}),
              rejected(c.rejection));
    EXPECT_EQ(
        harness.table.call("load_current_effect", {{"effects", Json::array()}, {"gain", kGain}}),
        rejected(c.rejection));
  }
  // With the manager installed and only the seat put in by hand, the sample rate is the one slot
  // left missing.
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness, false);
  harness.seat->put(kSeat);
  EXPECT_EQ(harness.table.call("set_current_effect_set",
                               {{"effectSetName", "../not a name"}, {"gain", kGain}}),
            rejected("Sample Rate not ready"));
}

// The answer echoes the name and gain. With no running game the Assetto Corsa set is used. "my
// INTERNAL:set" is expected to play the competitive built-in set for the running game rather than
// being read from a preset file.
TEST(EffectSetCommands, BuiltInSetsFollowTheNameAndTheRunningGame) {
  struct Case {
    std::string name;
    std::optional<Game> game;
    std::vector<EffectSummary> expected;
  };
  for (const Case& c : std::vector<Case>{
           {"INTERNAL:IMMERSIVE", std::nullopt,
            builtin(Game::AssettoCorsa, effects::Immersive{}, 0.8F, 0.5F)},
           {"INTERNAL:COMPETITIVE", Game::IRacing,
            builtin(Game::IRacing, effects::Competitive{}, 0.8F, 0.5F)},
           {"my INTERNAL:set", Game::F1_24,
            builtin(Game::F1_24, effects::Competitive{}, 0.8F, 0.5F)},
       }) {
    SCOPED_TRACE(c.name);
    Harness harness;
    ScriptedSeat seat;
    seat.install(harness);
    if (c.game) harness.game->put(*c.game);
    logging::testing::LogCapture log("app_lib::ui_commands::v2");
    EXPECT_EQ(
        harness.table.call("set_current_effect_set", {{"effectSetName", c.name}, {"gain", kGain}}),
        Json({{"effect_set_name", c.name}, {"gain", kGain}}));
    EXPECT_EQ(ScriptedSeat::playing(harness), c.expected);
    // The log line ends with "%" right after the backrest value, exactly as the expected text
    // shows.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Loading effect set " + c.name +
                                                         " with intensity seat:0.8 backrest:0.5%",
                                                     "Going to load effects from json"}));
  }
}

TEST(EffectSetCommands, ACustomSetIsReadFromItsPresetAndAFailureKeepsWhatPlays) {
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  harness.write_config({{"Night.json", std::string(kNightPreset)}});
  const auto before = ScriptedSeat::playing(harness);

  // A missing preset is refused with its full path. A name with a separator is refused by the name
  // check. Neither call changes what is playing.
  EXPECT_EQ(
      harness.table.call("set_current_effect_set", {{"effectSetName", "Day"}, {"gain", kGain}}),
      rejected("Unable to read content of " + (harness.config() / "Day.json").string()));
  EXPECT_EQ(harness.table.call("set_current_effect_set",
                               {{"effectSetName", "../config/Night"}, {"gain", kGain}}),
            rejected("Invalid name \"../config/Night\": it contains a path separator"));
  EXPECT_EQ(ScriptedSeat::playing(harness), before);

  EXPECT_EQ(
      harness.table.call("set_current_effect_set", {{"effectSetName", "Night"}, {"gain", kGain}}),
      Json({{"effect_set_name", "Night"}, {"gain", kGain}}));
  // The preset's relativeGain of 0.5 scales both page gains: seat 0.8 × 0.5 = 0.4 and backrest 0.5
  // × 0.5 = 0.25.
  EXPECT_EQ(ScriptedSeat::playing(harness),
            (std::vector<EffectSummary>{{"abs", {0.8F * 0.5F, 0.5F * 0.5F}}}));
}

// The three entries yield only two effects, so the "Engine" entry contributes nothing. engine has
// no relativeGain and plays at 0.8 and 0.5, so a missing gain counts as 1. abs with relativeGain 2
// plays at 1.6 and 1.0.
TEST(EffectSetCommands, LoadCurrentEffectPlaysTheGivenListAndRefusesAnUnknownZone) {
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  const Json list = Json::parse(
      R"([{"effectName":"engine","activeZones":[{"zoneName":"seatMiddleLeft","amplitude":1}]},
          {"effectName":"Engine","activeZones":[]},
          {"effectName":"abs","activeZones":[],"relativeGain":2}])");
  EXPECT_EQ(harness.table.call("load_current_effect", {{"effects", list}, {"gain", kGain}}),
            Json(nullptr));
  const std::vector<EffectSummary> tuned{{"engine", {0.8F, 0.5F}}, {"abs", {1.6F, 1.0F}}};
  EXPECT_EQ(ScriptedSeat::playing(harness), tuned);

  const Json bad = Json::parse(R"([{"effectName":"abs","activeZones":[{"zoneName":"seat",
                                    "amplitude":1}]}])");
  // An unknown zone rejects the whole list and leaves the previous tuning playing.
  EXPECT_EQ(harness.table.call("load_current_effect", {{"effects", bad}, {"gain", kGain}}),
            rejected("Invalid Zone Name seat"));
  EXPECT_EQ(ScriptedSeat::playing(harness), tuned);

  // An empty list clears what plays. The empty config folder shows that load_current_effect writes
  // no file.
  EXPECT_EQ(
      harness.table.call("load_current_effect", {{"effects", Json::array()}, {"gain", kGain}}),
      Json(nullptr));
  EXPECT_TRUE(ScriptedSeat::playing(harness).empty());
  EXPECT_TRUE(harness.config_tree().empty());
}

// Before set-up the settings are still written compactly and printed to out before the call is
// refused "App not ready". Storing therefore comes before the readiness check, and the file stays
// when applying fails.
TEST(EffectSetCommands, SaveEffectSettingsStoresThenAppliesAndKeepsTheFileWhenApplyingFails) {
  const Json settings = {{"effectSetName", "INTERNAL:IMMERSIVE"}, {"gain", kGain}};
  const std::string compact =
      R"({"effectSetName":"INTERNAL:IMMERSIVE","gain":{"seat":80,"backrest":50}})";
  {
    Harness harness(false);
    EXPECT_EQ(harness.table.call("save_effect_settings", {{"effectsSettings", settings}}),
              rejected("App not ready"));
    EXPECT_EQ(harness.config_tree(), (FileTree{{"settings.json", compact}}));
    EXPECT_EQ(harness.out(), compact + "\n");
  }
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  EXPECT_EQ(harness.table.call("save_effect_settings", {{"effectsSettings", settings}}),
            Json(nullptr));
  EXPECT_EQ(harness.config_tree(), (FileTree{{"settings.json", compact}}));
  EXPECT_EQ(ScriptedSeat::playing(harness),
            builtin(Game::AssettoCorsa, effects::Immersive{}, 0.8F, 0.5F));
}

// A second pause while paused is harmless. Play after pause restarts with the same effects. Each
// play opens a new stream on the seat host, which gives two streams here.
TEST(EffectSetCommands, PauseAndPlayStopAndStartTheStreamWithTheSameEffects) {
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  EXPECT_EQ(harness.table.call("play_effects"), Json(nullptr));
  EXPECT_TRUE(ScriptedSeat::streaming(harness));
  const auto effects = ScriptedSeat::playing(harness);
  EXPECT_EQ(harness.table.call("pause_effects"), Json(nullptr));
  EXPECT_EQ(harness.table.call("pause_effects"), Json(nullptr));
  EXPECT_FALSE(ScriptedSeat::streaming(harness));
  EXPECT_EQ(harness.table.call("play_effects"), Json(nullptr));
  EXPECT_TRUE(ScriptedSeat::streaming(harness));
  EXPECT_EQ(ScriptedSeat::playing(harness), effects);
  EXPECT_EQ(seat.host->streams().size(), 2u);

  // Swapping the set while playing restarts the stream on the seat.
  EXPECT_TRUE(harness.table
                  .call("set_current_effect_set",
                        {{"effectSetName", "INTERNAL:COMPETITIVE"}, {"gain", kGain}})
                  .has_value());
  EXPECT_TRUE(ScriptedSeat::streaming(harness));
  // The set swap opened the third stream.
  EXPECT_EQ(seat.host->streams().size(), 3u);
}

// Without an effect manager, both play and pause reject with null and log that the manager is
// missing. With a manager but no seat, play fails with PlaybackError in the log.
TEST(EffectSetCommands, PlaybackRejectsWithNullWithoutAManagerOrASeat) {
  const shell::CommandResult rejected_null = std::unexpected(Json(nullptr));
  {
    Harness harness;
    logging::testing::LogCapture log("app_lib::ui_commands");
    EXPECT_EQ(harness.table.call("play_effects"), rejected_null);
    EXPECT_EQ(harness.table.call("pause_effects"), rejected_null);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Retrieved play command", "ManagedEffectManager is None",
                               "Retrieved pause command", "ManagedEffectManager is None"}));
  }
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness, false);
  logging::testing::LogCapture log("app_lib::ui_commands");
  EXPECT_EQ(harness.table.call("play_effects"), rejected_null);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Retrieved play command",
                                                   "Failed to play effects: PlaybackError"}));
}

}  // namespace
}  // namespace commands::testing
