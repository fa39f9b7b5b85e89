/*
 * Builds version-2 profiles, upgrading a bare legacy effect list by wrapping it in default
 * metadata, and converts gains to and from whole percents.
 */
#include "effects/preset.hpp"

#include <cmath>

namespace effects {

ProfileV2 default_profile_v2() {
  ProfileV2 profile;
  profile.profile_name = "Unknown";
  profile.version = 2;
  profile.author = "Unknown";
  profile.game = telemetry::Game::AssettoCorsa;
  return profile;
}

ProfileV2 into_profile_v2(Profile profile) {
  if (auto* v2 = std::get_if<ProfileV2>(&profile)) return std::move(*v2);
  ProfileV2 converted = default_profile_v2();
  converted.effect_sets = std::move(std::get<std::vector<UiEffect>>(profile));
  return converted;
}

std::uint8_t gain_to_percent(float gain) {
  const float percent = std::round(gain * 100.0f);
  // The result is rounded and clamped to 0..255: 1.234 gives 123, 3.0 gives 255, and negatives and
  // NaN give 0.
  if (std::isnan(percent) || percent <= 0.0f) return 0;
  if (percent >= 255.0f) return 255;
  return static_cast<std::uint8_t>(percent);
}

float gain_from_percent(std::uint8_t percent) { return static_cast<float>(percent) / 100.0f; }

}  // namespace effects
