/*
 * Chooses a built-in set function from the game and the set kind, logs the choice, and calls that
 * function with the sample rate and gains. Only Assetto Corsa honours the default set held in a
 * Custome kind. F1 24 ignores the kind entirely.
 */
#include "effects/default_effect_sets.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "builtin_sets.hpp"
#include "logging/targets.hpp"
#include "telemetry/car_state_text.hpp"

namespace effects {
namespace {

// Indexed by DefaultSet's underlying value, so this order must match the enum; at() throws on a
// value past the end.
constexpr std::array<std::string_view, 3> default_set_names{"ImmersiveGT", "CompetetiveGT",
                                                            "ImmersiveStreetCar"};

using SetMaker = EffectList (*)(const builtin::SetGains&);

SetMaker assetto_corsa_set(const EffectSetKind& kind) {
  if (std::holds_alternative<Competitive>(kind)) return builtin::competitive;
  if (std::holds_alternative<Immersive>(kind)) return builtin::immersive;
  // Custome with CompetetiveGT gives gt_competitive; any other default set gives gt_immersive.
  return std::get<Custome>(kind).set == DefaultSet::CompetetiveGT ? builtin::gt_competitive
                                                                  : builtin::gt_immersive;
}

SetMaker choose_set(telemetry::Game game, const EffectSetKind& kind) {
  switch (game) {
    case telemetry::Game::AssettoCorsa:
      return assetto_corsa_set(kind);
    case telemetry::Game::AssettoCorsaCompetizione:
    case telemetry::Game::AssettoCorsaEvo:
      // Here a Custome kind falls to competitive, whereas for iRacing it falls to immersive.
      return std::holds_alternative<Immersive>(kind) ? builtin::immersive : builtin::competitive;
    case telemetry::Game::IRacing:
      return std::holds_alternative<Competitive>(kind) ? builtin::competitive : builtin::immersive;
    case telemetry::Game::F1_24:
      return builtin::f1_24;
  }
  std::unreachable();
}

}  // namespace

std::string_view debug_name(DefaultSet set) {
  return default_set_names.at(std::to_underlying(set));
}

std::string debug(const EffectSetKind& kind) {
  if (std::holds_alternative<Competitive>(kind)) return "Competitive";
  if (std::holds_alternative<Immersive>(kind)) return "Immersive";
  return fmt::format("Custome({})", debug_name(std::get<Custome>(kind).set));
}

EffectList default_effect_set(telemetry::Game game, const EffectSetKind& kind,
                              std::uint32_t sample_rate, float seat_gain, float backrest_gain) {
  logging::targets::default_effect_sets->info("Load internal effect set for: {} - {}",
                                              telemetry::display_name(game), debug(kind));
  // The chosen function runs at once, so every call builds a fresh list of effects.
  return choose_set(game, kind)({sample_rate, seat_gain, backrest_gain});
}

}  // namespace effects
