/*
 * Picks an effect list by name: names without the INTERNAL: marker load a custom set from the
 * config folder, and the others build a built-in set for the game.
 */
#include "effects/named_effect_set.hpp"

#include "effects/default_effect_sets.hpp"
#include "effects/effect_factory.hpp"

namespace effects {

std::expected<EffectList, std::string> named_effect_set(const std::filesystem::path& config_folder,
                                                        std::string_view name, telemetry::Game game,
                                                        const GainSettingsData& gains,
                                                        std::uint32_t sample_rate) {
  if (!name.contains("INTERNAL:")) {
    return load_custom_effect_set(config_folder, name, gains, sample_rate);
  }
  // These are substring tests, so any internal name without IMMERSIVE, such as INTERNAL:FOO, gets
  // the competitive set.
  const EffectSetKind kind =
      name.contains("IMMERSIVE") ? EffectSetKind(Immersive{}) : EffectSetKind(Competitive{});
  return default_effect_set(game, kind, sample_rate, gains.seat, gains.backrest);
}

}  // namespace effects
