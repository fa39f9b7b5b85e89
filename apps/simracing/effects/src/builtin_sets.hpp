#pragma once

#include <cstdint>

#include "effects/effect.hpp"

namespace effects::builtin {

// What every effect of a set is built with.
struct SetGains {
  std::uint32_t sample_rate;
  float seat;
  float backrest;
};

// Five effects: ABS on the seat, the front wheels' slip on their own seat side and the rear
// wheels' slip on the opposite backrest side.
EffectList competitive(const SetGains& gains);
EffectList gt_competitive(const SetGains& gains);

// Nine effects: engine, gear shift, ABS, road feel front and rear, slip of each wheel.
EffectList immersive(const SetGains& gains);
EffectList gt_immersive(const SetGains& gains);

// The immersive layout tuned for F1 24, with ABS first.
EffectList f1_24(const SetGains& gains);

}  // namespace effects::builtin
