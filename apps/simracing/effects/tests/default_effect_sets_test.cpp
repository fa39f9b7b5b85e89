/*
 * Checks the built-in effect set for every game and kind against the tables written out here. For
 * each effect it compares name, zones, relative gain, the resulting seat and backrest gains, and
 * any wheel-slip, gear-shift or engine parameters. Further tests cover the log line naming game
 * and kind, the debug text of each kind, the sample rate reaching the oscillators, and that two
 * calls share no effect objects.
 */
#include "effects/default_effect_sets.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "effects/engine_effect.hpp"
#include "effects/gear_shift_effect.hpp"
#include "effects/wheel_slip_effect.hpp"
#include "logging/testing/log_capture.hpp"
#include "shared_names.hpp"

namespace effects {
namespace {

using telemetry::Game;

struct Slip {
  float start, max;
};
struct Rpm {
  float idle, max;
};

// An optional left empty means that check is skipped for the effect, so only wheel-slip,
// gear-shift and engine entries fill one.
struct Expected {
  std::string name;
  ZoneList zones;
  float relative_gain;
  std::optional<Slip> slip = std::nullopt;
  std::optional<GearShiftParams> gear = std::nullopt;
  std::optional<Rpm> rpm = std::nullopt;
};
using ExpectedSet = std::vector<Expected>;

const GearShiftParams default_gear{120, 200, 38.0F};

// Competitive sets hold ABS and the four wheel-slip effects, in that order. Rear-left slip lists
// the right-hand backrest zones and rear-right the left-hand ones, while the immersive sets keep
// each wheel on its own side.
ExpectedSet competitive_set(float front_gain, Slip front, float rear_gain, Slip rear) {
  return {
      {"abs", {{SFL, 1}, {SFR, 1}, {SML, 1}, {SMR, 1}}, 1.5F},
      {"wheel_slip_front_left", {{SML, 1}, {SFL, 1}}, front_gain, front},
      {"wheel_slip_front_right", {{SMR, 1}, {SFR, 1}}, front_gain, front},
      {"wheel_slip_rear_left", {{BMR, 1}, {BBR, 1}}, rear_gain, rear},
      {"wheel_slip_rear_right", {{BML, 1}, {BBL, 1}}, rear_gain, rear},
  };
}

// Immersive order is engine, gear shift, ABS, the two road-feel halves, then four wheel slips.
// Only the gear, road, front and rear gains and the slip limits vary between tunings.
ExpectedSet immersive_set(float gear_gain, float road_gain, float front_gain, Slip front,
                          float rear_gain, Slip rear) {
  return {
      {"engine",
       {{SFL, 0.4F}, {SFR, 0.4F}, {BBL, 0.6F}, {BBR, 0.6F}},
       0.2F,
       {},
       {},
       Rpm{1700, 8000}},
      {"gearShift",
       {{SFL, 0.3F}, {SFR, 0.3F}, {BBL, 0.8F}, {BBR, 0.8F}},
       gear_gain,
       {},
       default_gear},
      {"abs", {{SFR, 0.9F}, {SFL, 0.9F}, {BBL, 0.2F}, {BBR, 0.2F}}, 1.6F},
      {"road_feel_front_rear_front", {{SFL, 0.9F}, {SFR, 0.9F}}, road_gain},
      {"road_feel_front_rear_rear", {{BBL, 0.9F}, {BBR, 0.9F}}, road_gain},
      {"wheel_slip_front_left", {{SML, 1}}, front_gain, front},
      {"wheel_slip_front_right", {{SMR, 1}}, front_gain, front},
      {"wheel_slip_rear_left", {{BML, 1}}, rear_gain, rear},
      {"wheel_slip_rear_right", {{BMR, 1}}, rear_gain, rear},
  };
}

const ExpectedSet competitive = competitive_set(1.0F, {1.1F, 5.0F}, 1.5F, {1.0F, 8.0F});
const ExpectedSet gt_competitive = competitive_set(1.3F, {0.9F, 5.0F}, 1.5F, {0.8F, 8.0F});
const ExpectedSet immersive = immersive_set(3.5F, 1.0F, 1.5F, {1.0F, 6.0F}, 1.7F, {0.8F, 10.0F});
const ExpectedSet gt_immersive = immersive_set(2.0F, 1.3F, 2.5F, {0.8F, 6.0F}, 2.7F, {0.6F, 10.0F});
// F1 24 has one table with its own engine range, gear-shift parameters and slip limits; the rows
// below expect it for every kind.
const ExpectedSet f1_24 = {
    {"abs", {{SFL, 1}, {SFR, 1}, {SML, 1}, {SMR, 1}}, 1.5F},
    {"engine",
     {{SFL, 0.4F}, {SFR, 0.4F}, {BBL, 0.6F}, {BBR, 0.6F}},
     0.2F,
     {},
     {},
     Rpm{3600, 20000}},
    {"gearShift",
     {{SFL, 0.3F}, {SFR, 0.3F}, {BBL, 0.8F}, {BBR, 0.8F}},
     2.0F,
     {},
     GearShiftParams{12, 200, 50.0F}},
    {"road_feel_front_rear_front", {{SFL, 0.9F}, {SFR, 0.9F}}, 1.0F},
    {"road_feel_front_rear_rear", {{BBL, 0.9F}, {BBR, 0.9F}}, 1.0F},
    {"wheel_slip_front_left", {{SML, 1}}, 1.5F, Slip{0.6F, 12.0F}},
    {"wheel_slip_front_right", {{SMR, 1}}, 1.5F, Slip{0.6F, 12.0F}},
    {"wheel_slip_rear_left", {{BML, 1}}, 1.7F, Slip{0.6F, 10.0F}},
    {"wheel_slip_rear_right", {{BMR, 1}}, 1.7F, Slip{0.6F, 10.0F}},
};

// Only rpm is set, truncated to an integer, and the target amplitude is read straight after
// update, before any sample moves the oscillator.
float engine_target_at(Effect& engine, float rpm) {
  telemetry::CarState state;
  state.rpm = static_cast<std::int32_t>(rpm);
  engine.update(state, unused_deferred);
  return engine.oscillator_state().target_amplitude;
}

void expect_set(const EffectList& got, const ExpectedSet& expected, float seat, float backrest) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    Effect& effect = *got[i];
    const Expected& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(effect.name(), want.name);
    EXPECT_EQ(ZoneList(effect.zones().begin(), effect.zones().end()), want.zones);
    EXPECT_EQ(effect.relative_gain(), want.relative_gain);
    // Seat and backrest gains are each multiplied by the relative gain; for example 0.8 × 1.5 =
    // 1.2 seat and 0.6 × 1.5 = 0.9 backrest.
    EXPECT_EQ(effect.gains(),
              (EffectGains{seat * want.relative_gain, backrest * want.relative_gain}));
    if (want.slip) {
      const auto* slip = dynamic_cast<const WheelSlip*>(&effect);
      ASSERT_NE(slip, nullptr);
      EXPECT_EQ(slip->start_slip(), want.slip->start);
      EXPECT_EQ(slip->max_slip(), want.slip->max);
    }
    if (want.gear) {
      const auto* shift = dynamic_cast<const GearShift*>(&effect);
      ASSERT_NE(shift, nullptr);
      EXPECT_EQ(shift->params(), *want.gear);
    }
    if (want.rpm) {
      ASSERT_NE(dynamic_cast<const Engine*>(&effect), nullptr);
      // The engine tests give 0.5 at max rpm and 0.83019 halfway between idle and max for both the
      // 1700/8000 and the 3600/20000 ranges. One pair of expected values therefore fits either
      // engine.
      EXPECT_NEAR(engine_target_at(effect, want.rpm->max), 0.5F, 1e-5F);
      EXPECT_NEAR(engine_target_at(effect, (want.rpm->idle + want.rpm->max) / 2), 0.83019F, 1e-5F);
    }
  }
}

TEST(DefaultEffectSet, EveryGameAndKindGetsItsTunedSet) {
  // Each row's five expected sets follow this order of kinds.
  const EffectSetKind kinds[] = {Competitive{}, Immersive{}, Custome{DefaultSet::ImmersiveGT},
                                 Custome{DefaultSet::CompetetiveGT},
                                 Custome{DefaultSet::ImmersiveStreetCar}};
  struct Row {
    Game game;
    std::array<const ExpectedSet*, 5> sets;  // in the order of `kinds`
  };
  // ACC and AC Evo fall back to the competitive set for every custom kind, iRacing to the
  // immersive set, and F1 24 uses its own set whatever the kind; only Assetto Corsa has separate
  // GT tables.
  const Row rows[] = {
      {Game::AssettoCorsa,
       {&competitive, &immersive, &gt_immersive, &gt_competitive, &gt_immersive}},
      {Game::AssettoCorsaCompetizione,
       {&competitive, &immersive, &competitive, &competitive, &competitive}},
      {Game::AssettoCorsaEvo, {&competitive, &immersive, &competitive, &competitive, &competitive}},
      {Game::IRacing, {&competitive, &immersive, &immersive, &immersive, &immersive}},
      {Game::F1_24, {&f1_24, &f1_24, &f1_24, &f1_24, &f1_24}},
  };
  for (const Row& row : rows) {
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(row.game) << " " << debug(kinds[k]));
      // Seat and backrest gains differ (0.8 and 0.6), so a mix-up between the two would show in
      // expect_set.
      const EffectList set = default_effect_set(row.game, kinds[k], 48000, 0.8F, 0.6F);
      expect_set(set, *row.sets[k], 0.8F, 0.6F);
    }
  }
}

TEST(DefaultEffectSet, LogsGameAndKind) {
  // Only lines on this logger are captured. The messages use the game's display name and the
  // kind's debug form.
  const logging::testing::LogCapture log("app_lib::effects::customization::default_effect_sets");
  default_effect_set(Game::AssettoCorsa, Immersive{}, 48000, 0.8F, 0.8F);
  default_effect_set(Game::AssettoCorsaCompetizione, Custome{DefaultSet::ImmersiveGT}, 48000, 0.8F,
                     0.8F);
  default_effect_set(Game::F1_24, Competitive{}, 48000, 0.8F, 0.8F);
  EXPECT_EQ(log.lines(),
            (std::vector<logging::testing::LogLine>{
                {spdlog::level::info, "Load internal effect set for: Assetto Corsa - Immersive"},
                {spdlog::level::info,
                 "Load internal effect set for: Assetto Corsa Competizione - Custome(ImmersiveGT)"},
                {spdlog::level::info, "Load internal effect set for: F1 24 - Competitive"}}));
}

TEST(DefaultEffectSet, DebugFormsOfKinds) {
  EXPECT_EQ(debug(Competitive{}), "Competitive");
  EXPECT_EQ(debug(Immersive{}), "Immersive");
  EXPECT_EQ(debug(Custome{DefaultSet::ImmersiveGT}), "Custome(ImmersiveGT)");
  EXPECT_EQ(debug(Custome{DefaultSet::CompetetiveGT}), "Custome(CompetetiveGT)");
  EXPECT_EQ(debug(Custome{DefaultSet::ImmersiveStreetCar}), "Custome(ImmersiveStreetCar)");
}

TEST(DefaultEffectSet, EffectsStartFreshAtTheGivenSampleRate) {
  // The ABS oscillator runs at 44 Hz: at 44000 frames per second one period is 1000 frames,
  // so its first sign change (where a pending target is taken) comes at frame 501.
  const EffectList set = default_effect_set(Game::AssettoCorsa, Competitive{}, 44000, 1.0F, 1.0F);
  Effect& abs = *set[0];
  EXPECT_EQ(abs.oscillator_state(), (OscillatorState{44.0F, 0.0F, 44.0F, 0.0F}));
  telemetry::CarState braking;
  braking.abs = true;
  abs.update(braking, unused_deferred);
  int frame = 1;
  while (abs.sample() == 0.0F && frame < 5000) ++frame;
  // One frame of tolerance absorbs where the 1000-frame period's midpoint falls.
  EXPECT_NEAR(frame, 501, 1);
}

TEST(DefaultEffectSet, TwoCallsGiveIndependentSets) {
  const EffectList first = default_effect_set(Game::IRacing, Immersive{}, 48000, 0.8F, 0.8F);
  const EffectList second = default_effect_set(Game::IRacing, Immersive{}, 48000, 0.8F, 0.8F);
  ASSERT_EQ(first.size(), second.size());
  telemetry::CarState braking;
  braking.abs = true;
  // Index 2 is ABS in the immersive set. Switching it on in one set must leave the other's target
  // at 0, which would fail if the sets shared effect objects.
  first[2]->update(braking, unused_deferred);
  EXPECT_EQ(first[2]->oscillator_state().target_amplitude, 1.0F);
  EXPECT_EQ(second[2]->oscillator_state().target_amplitude, 0.0F);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(first[i].get(), second[i].get());
}

}  // namespace
}  // namespace effects
