#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "effects/effect.hpp"
#include "telemetry/car_state.hpp"

namespace effects {

// The built-in sets that the default presets are made from.
enum class DefaultSet : std::uint8_t {
  ImmersiveGT = 0,
  CompetetiveGT = 1,
  ImmersiveStreetCar = 2,
};

// The kind of built-in set asked for: one of the default presets' sets, or the plain
// competitive or immersive set.
struct Custome {
  DefaultSet set = DefaultSet::ImmersiveGT;
  bool operator==(const Custome&) const = default;
};
struct Competitive {
  bool operator==(const Competitive&) const = default;
};
struct Immersive {
  bool operator==(const Immersive&) const = default;
};
using EffectSetKind = std::variant<Custome, Competitive, Immersive>;

// "ImmersiveGT", "CompetetiveGT", "ImmersiveStreetCar".
std::string_view debug_name(DefaultSet set);
// "Competitive", "Immersive" or "Custome(<set>)".
std::string debug(const EffectSetKind& kind);

// Builds the built-in effect set tuned for `game` and `kind`, every effect at the given sample
// rate and master gains. Each call returns new, independent effects.
EffectList default_effect_set(telemetry::Game game, const EffectSetKind& kind,
                              std::uint32_t sample_rate, float seat_gain, float backrest_gain);

}  // namespace effects
