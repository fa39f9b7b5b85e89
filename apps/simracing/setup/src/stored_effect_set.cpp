/*
 * Applies the effect set named in the user settings to the effect manager at start, with the
 * stored gains, the given game and the sample rate. Each step that can fail, from resolving the
 * settings path to replacing the manager's effects, ends the call with a warning. In that case the
 * manager keeps the effects it already had.
 */
#include "stored_effect_set.hpp"

#include <optional>
#include <string>
#include <utility>

#include "effects/named_effect_set.hpp"
#include "effects/settings_file.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"

namespace setup {
namespace {

logging::Target& stored_set_log = logging::targets::app_lib;

// Room for the config folder's path and a preset's name in a reason.
constexpr std::size_t kReasonExcerptBytes = 400;

void keep_default_set(const std::string& reason) {
  stored_set_log->warn("Keeping the default effect set: {}",
                       json::debug_excerpt(reason, kReasonExcerptBytes));
}

// This overload is used once the settings are read, so the warning names the set that could not be
// applied.
void keep_default_set(const std::string& name, const std::string& reason) {
  stored_set_log->warn(
      "Keeping the default effect set: the stored set \"{}\" cannot be applied: {}",
      json::debug_excerpt(name), json::debug_excerpt(reason, kReasonExcerptBytes));
}

}  // namespace

void apply_stored_effect_set(const DataFolders& folders, telemetry::Game game,
                             std::uint32_t sample_rate, effects::EffectManager& manager) {
  const auto settings_path = folders.settings();
  // Returning the void call ends the function right after the warning, before anything reaches the
  // manager.
  if (!settings_path) return keep_default_set(settings_path.error());
  const auto settings = effects::read_user_settings(*settings_path);
  if (!settings) return keep_default_set(settings.error());

  const std::string& name = settings->effect_set_name;
  const effects::GainSettingsData& gain = settings->gain;
  const auto config = folders.config();
  if (!config) return keep_default_set(name, config.error());
  // The set is looked up by name in the config folder, for this game, and is built with the stored
  // gains and the seat's sample rate.
  auto effects = effects::named_effect_set(*config, name, game, gain, sample_rate);
  if (!effects) return keep_default_set(name, effects.error());
  // Without a seat the list is swapped only while nothing plays; otherwise nothing changes.
  if (auto replaced = manager.replace_effects(std::move(*effects), std::nullopt); !replaced) {
    return keep_default_set(name, effects::debug(replaced.error()));
  }
  stored_set_log->info("Stored effect set {} with intensity seat:{} backrest:{}",
                       json::debug_excerpt(name), gain.seat, gain.backrest);
}

}  // namespace setup
