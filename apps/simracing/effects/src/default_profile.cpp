/*
 * Turns a built-in set into a preset profile. It builds the Assetto Corsa default set at a fixed
 * gain and records each effect's name, zones, relative gain and customizations. The built-in sets
 * split road feel by axle and wheel slip by wheel, so those parts are merged back into one
 * roadFeel entry and one wheelSlip entry. These merged entries are appended after all the other
 * effects.
 */
#include <utility>

#include "effects/effect_factory.hpp"

namespace effects {
namespace {

// Used as both the seat and the backrest gain when building the set; it is not stored in the
// profile.
constexpr float default_preset_gain = 0.8F;

std::vector<ActiveZones> active_zones_of(const Effect& effect) {
  std::vector<ActiveZones> zones;
  for (const ZoneAmplitude& entry : effect.zones()) {
    zones.push_back({std::string(zone_name(entry.zone)), entry.amplitude});
  }
  return zones;
}

// Folds one effect of a kind that the built-in sets split (road feel per axle, wheel slip per
// wheel) into the single preset entry that stands for the whole kind.
void merge_into(std::optional<UiEffect>& pending, std::string_view entry_name,
                const Effect& effect) {
  if (!pending) {
    pending = UiEffect{std::string(entry_name), active_zones_of(effect), effect.relative_gain(),
                       effect.customizations()};
    return;
  }
  // Later parts add their zones to the first part's list; the entry keeps the relative gain of the
  // first part.
  for (ActiveZones& zone : active_zones_of(effect))
    pending->active_zones.push_back(std::move(zone));
  if (auto extra = effect.customizations()) {
    if (!pending->customizations) {
      pending->customizations = std::move(extra);
    } else {
      // On a key clash the later effect's value overwrites the earlier one.
      for (auto& [key, value] : *extra) pending->customizations->insert_or_assign(key, value);
    }
  }
}

}  // namespace

ProfileV2 create_default_profile(std::string_view title, DefaultSet set,
                                 std::uint32_t sample_rate) {
  ProfileV2 profile = default_profile_v2();
  profile.profile_name = std::string(title);
  profile.author = "Powered by Brannoc!";
  profile.game = telemetry::Game::AssettoCorsa;

  std::optional<UiEffect> road_feel;
  std::optional<UiEffect> wheel_slip;
  for (const auto& effect :
       default_effect_set(telemetry::Game::AssettoCorsa, Custome{set}, sample_rate,
                          default_preset_gain, default_preset_gain)) {
    const std::string_view name = effect->name();
    // Matched by substring, so any effect name containing road_feel or wheel_slip anywhere is
    // merged.
    if (name.find("road_feel") != std::string_view::npos) {
      merge_into(road_feel, "roadFeel", *effect);
    } else if (name.find("wheel_slip") != std::string_view::npos) {
      merge_into(wheel_slip, "wheelSlip", *effect);
    } else {
      profile.effect_sets.push_back(UiEffect{std::string(name), active_zones_of(*effect),
                                             effect->relative_gain(), effect->customizations()});
    }
  }
  if (road_feel) profile.effect_sets.push_back(std::move(*road_feel));
  if (wheel_slip) profile.effect_sets.push_back(std::move(*wheel_slip));
  return profile;
}

}  // namespace effects
