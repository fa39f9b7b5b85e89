/*
 * Builds the built-in effect sets by chaining SetBuilder calls. Each call appends one effect built
 * from the set's shared sample rate, seat gain and backrest gain, plus its own zones and relative
 * gain. Two private layout functions fix the zone placement for the competitive and immersive
 * families. The public set functions differ only in the tuning numbers they pass, while f1_24
 * writes out its own chain. Effects land in the returned list in call order.
 */
#include "builtin_sets.hpp"

#include <optional>

#include "effects/abs_effect.hpp"
#include "effects/engine_effect.hpp"
#include "effects/gear_shift_effect.hpp"
#include "effects/road_feel_effect.hpp"
#include "effects/wheel_slip_effect.hpp"

namespace effects::builtin {
namespace {

// Short aliases for the eight zones, used only to keep the zone lists below compact.
constexpr auto SFL = SeatZone::SeatFrontLeft;
constexpr auto SFR = SeatZone::SeatFrontRight;
constexpr auto BBL = SeatZone::BackrestBottomLeft;
constexpr auto BBR = SeatZone::BackrestBottomRight;
constexpr auto BML = SeatZone::BackrestMiddleLeft;
constexpr auto BMR = SeatZone::BackrestMiddleRight;
constexpr auto SML = SeatZone::SeatMiddleLeft;
constexpr auto SMR = SeatZone::SeatMiddleRight;

// Passed positionally into WheelSlip as relative gain, start slip and max slip; for example {1.0F,
// 1.1F, 5.0F} gives gain 1.0, start 1.1 and max 5.0.
struct SlipTuning {
  float relative_gain;
  float start_slip;
  float max_slip;
};

// Appends effects in order, each with the set's sample rate and gains.
class SetBuilder {
 public:
  // Copies the gains, so the builder does not depend on the caller's SetGains staying alive.
  explicit SetBuilder(const SetGains& gains) : gains_(gains) {}

  SetBuilder& abs(ZoneList zones, float relative_gain) {
    list_.push_back(std::make_unique<Abs>(std::move(zones), gains_.seat, gains_.backrest,
                                          relative_gain, gains_.sample_rate));
    return *this;
  }
  SetBuilder& engine(ZoneList zones, float relative_gain, float idle_rpm, float max_rpm) {
    list_.push_back(std::make_unique<Engine>(std::move(zones), gains_.seat, gains_.backrest,
                                             relative_gain, gains_.sample_rate, idle_rpm, max_rpm));
    return *this;
  }
  SetBuilder& gear_shift(ZoneList zones, float relative_gain,
                         std::optional<GearShiftParams> params) {
    // The optional is passed through unchanged to new_gear_shift; of the sets here only f1_24
    // passes explicit parameters, and the immersive layout passes std::nullopt.
    list_.push_back(new_gear_shift(std::move(zones), gains_.seat, gains_.backrest, relative_gain,
                                   gains_.sample_rate, params));
    return *this;
  }
  // rear picks the axle: false for the front, true for the rear; each set that uses road feel adds
  // one of each.
  SetBuilder& road_feel(ZoneList zones, float relative_gain, bool rear) {
    list_.push_back(std::make_unique<RoadFeelFrontRear>(
        std::move(zones), gains_.seat, gains_.backrest, relative_gain, gains_.sample_rate, rear));
    return *this;
  }
  // In every set here both wheels of an axle share the same SlipTuning.
  SetBuilder& wheel_slip(ZoneList zones, Wheel wheel, SlipTuning tuning) {
    list_.push_back(std::make_unique<WheelSlip>(std::move(zones), gains_.seat, gains_.backrest,
                                                tuning.relative_gain, gains_.sample_rate, wheel,
                                                tuning.start_slip, tuning.max_slip));
    return *this;
  }

  // Moves the list out, leaving the builder's list empty; each chain calls it once, at its end.
  EffectList done() { return std::move(list_); }

 private:
  SetGains gains_;
  EffectList list_;
};

EffectList competitive_layout(const SetGains& gains, SlipTuning front, SlipTuning rear) {
  return SetBuilder(gains)
      .abs({{SFL, 1.0F}, {SFR, 1.0F}, {SML, 1.0F}, {SMR, 1.0F}}, 1.5F)
      .wheel_slip({{SML, 1.0F}, {SFL, 1.0F}}, Wheel::FrontLeft, front)
      .wheel_slip({{SMR, 1.0F}, {SFR, 1.0F}}, Wheel::FrontRight, front)
      .wheel_slip({{BMR, 1.0F}, {BBR, 1.0F}}, Wheel::RearLeft, rear)
      .wheel_slip({{BML, 1.0F}, {BBL, 1.0F}}, Wheel::RearRight, rear)
      .done();
}

// Per-set numbers for immersive_layout; the engine, ABS and zone placements stay fixed inside the
// layout.
struct ImmersiveTuning {
  float gear_shift_gain;
  float road_feel_gain;
  SlipTuning front;
  SlipTuning rear;
};

// The engine runs with relative gain 0.2 over 1700–8000 rpm. The front and rear road feel share
// one gain. Each wheel's slip drives a single middle zone on its own side.
EffectList immersive_layout(const SetGains& gains, const ImmersiveTuning& tuning) {
  return SetBuilder(gains)
      .engine({{SFL, 0.4F}, {SFR, 0.4F}, {BBL, 0.6F}, {BBR, 0.6F}}, 0.2F, 1700.0F, 8000.0F)
      .gear_shift({{SFL, 0.3F}, {SFR, 0.3F}, {BBL, 0.8F}, {BBR, 0.8F}}, tuning.gear_shift_gain,
                  std::nullopt)
      .abs({{SFR, 0.9F}, {SFL, 0.9F}, {BBL, 0.2F}, {BBR, 0.2F}}, 1.6F)
      .road_feel({{SFL, 0.9F}, {SFR, 0.9F}}, tuning.road_feel_gain, false)
      .road_feel({{BBL, 0.9F}, {BBR, 0.9F}}, tuning.road_feel_gain, true)
      .wheel_slip({{SML, 1.0F}}, Wheel::FrontLeft, tuning.front)
      .wheel_slip({{SMR, 1.0F}}, Wheel::FrontRight, tuning.front)
      .wheel_slip({{BML, 1.0F}}, Wheel::RearLeft, tuning.rear)
      .wheel_slip({{BMR, 1.0F}}, Wheel::RearRight, tuning.rear)
      .done();
}

}  // namespace

// Front slip has gain 1.0 and ramps from 1.1 to 5.0; rear slip has gain 1.5 and ramps from 1.0 to
// 8.0.
EffectList competitive(const SetGains& gains) {
  return competitive_layout(gains, {1.0F, 1.1F, 5.0F}, {1.5F, 1.0F, 8.0F});
}

EffectList gt_competitive(const SetGains& gains) {
  return competitive_layout(gains, {1.3F, 0.9F, 5.0F}, {1.5F, 0.8F, 8.0F});
}

EffectList immersive(const SetGains& gains) {
  return immersive_layout(gains, {3.5F, 1.0F, {1.5F, 1.0F, 6.0F}, {1.7F, 0.8F, 10.0F}});
}

// Against immersive: a weaker gear shift (2.0), stronger road feel (1.3), higher slip gains and
// lower start thresholds.
EffectList gt_immersive(const SetGains& gains) {
  return immersive_layout(gains, {2.0F, 1.3F, {2.5F, 0.8F, 6.0F}, {2.7F, 0.6F, 10.0F}});
}

// Same zones as the immersive layout, but with ABS added first, an engine range of 3600–20000 rpm,
// a 200 ms downshift at 50 Hz, and every wheel's slip starting at 0.6.
EffectList f1_24(const SetGains& gains) {
  // The upshift pulse is 12 ms, a tenth of the usual one.
  return SetBuilder(gains)
      .abs({{SFL, 1.0F}, {SFR, 1.0F}, {SML, 1.0F}, {SMR, 1.0F}}, 1.5F)
      .engine({{SFL, 0.4F}, {SFR, 0.4F}, {BBL, 0.6F}, {BBR, 0.6F}}, 0.2F, 3600.0F, 20000.0F)
      .gear_shift({{SFL, 0.3F}, {SFR, 0.3F}, {BBL, 0.8F}, {BBR, 0.8F}}, 2.0F,
                  GearShiftParams{12, 200, 50.0F})
      .road_feel({{SFL, 0.9F}, {SFR, 0.9F}}, 1.0F, false)
      .road_feel({{BBL, 0.9F}, {BBR, 0.9F}}, 1.0F, true)
      .wheel_slip({{SML, 1.0F}}, Wheel::FrontLeft, {1.5F, 0.6F, 12.0F})
      .wheel_slip({{SMR, 1.0F}}, Wheel::FrontRight, {1.5F, 0.6F, 12.0F})
      .wheel_slip({{BML, 1.0F}}, Wheel::RearLeft, {1.7F, 0.6F, 10.0F})
      .wheel_slip({{BMR, 1.0F}}, Wheel::RearRight, {1.7F, 0.6F, 10.0F})
      .done();
}

}  // namespace effects::builtin
