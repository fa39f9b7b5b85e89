// set_current_effect_set, load_current_effect, save_effect_settings, play_effects,
// pause_effects.
#include <optional>
#include <ostream>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "effects/effect_factory.hpp"
#include "effects/named_effect_set.hpp"
#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "json_values.hpp"
#include "logging/targets.hpp"
#include "platform/atomic_file.hpp"

namespace commands {
namespace {

logging::Target& effect_set_log_v2 = logging::targets::app_lib_ui_commands_v2;
logging::Target& effect_set_log = logging::targets::app_lib_ui_commands;

bool set_up(AppStateSlot& state) {
  return state.with([](auto& value) { return value && value->setup; });
}

// Runs `build` and swaps its list in while the seat and the effect manager are held, in the
// program's lock order (the seat first); the sample rate is read in between. The not-ready texts
// keep their order whatever the locks: effect manager, seat, sample rate.
template <typename Build>
CommandResult with_effect_slots(const EffectSetContext& context, Build build) {
  if (!context.app_state || !set_up(*context.app_state)) return reject("App not ready");
  if (!context.manager) return reject("Effect state not ready");
  if (!context.seat) return reject("Seat not ready");
  return context.seat->with([&](std::optional<effects::Seat>& seat) {
    std::optional<app::SampleRate> rate;
    if (context.sample_rate) rate = context.sample_rate->get();
    return context.manager->with(
        [&](std::optional<std::unique_ptr<effects::EffectManager>>& manager) -> CommandResult {
          if (!manager || !*manager) return reject("Effect state not ready");
          if (!seat) return reject("Seat not ready");
          if (!rate) return reject("Sample Rate not ready");
          std::expected<effects::EffectList, std::string> effects = build(rate->frames_per_second);
          if (!effects) return reject(effects.error());
          // The seat is always given, so only a stream that cannot start again fails here; the
          // new list is in place then.
          if (auto replaced = (*manager)->replace_effects(std::move(*effects), seat); !replaced) {
            return reject("Failed to play effects: " + effects::debug(replaced.error()));
          }
          return answer_null();
        });
  });
}

}  // namespace

CommandResult set_current_effect_set(const EffectSetContext& context,
                                     const std::string& effect_set_name,
                                     const effects::GainSettingsData& gain) {
  auto done = with_effect_slots(
      context, [&](std::uint32_t rate) -> std::expected<effects::EffectList, std::string> {
        effect_set_log_v2->info("Loading effect set {} with intensity seat:{} backrest:{}%",
                                json::debug_excerpt(effect_set_name), gain.seat, gain.backrest);
        const auto folder = context.files.config_folder();
        if (!folder) return std::unexpected(std::string(kUnableToGetConfigPath));
        effect_set_log_v2->info("Going to load effects from json");
        const telemetry::Game game =
            context.game ? context.game->get().value_or(telemetry::Game::AssettoCorsa)
                         : telemetry::Game::AssettoCorsa;
        return effects::named_effect_set(*folder, effect_set_name, game, gain, rate);
      });
  if (!done) return done;
  return nlohmann::ordered_json{{"effect_set_name", effect_set_name}, {"gain", gain_value(gain)}};
}

CommandResult load_current_effect(const EffectSetContext& context,
                                  const std::vector<effects::UiEffect>& effects,
                                  const effects::GainSettingsData& gain) {
  return with_effect_slots(context, [&](std::uint32_t rate) {
    effect_set_log_v2->info("Loading with intensity seat:{} backrest:{}%", gain.seat,
                            gain.backrest);
    return effects::build_effects(effects, effects::effect_factories(), gain, rate);
  });
}

CommandResult save_effect_settings(const EffectSetContext& context,
                                   const effects::UserSettings& settings) {
  std::string text;
  effects::serialize_user_settings(text, settings);
  // Settings too large to save are not printed either: the page's text may be of any length.
  const auto bounded = check_config_file_size("settings", text);
  if (bounded) *context.files.out << text << std::endl;
  const auto path = context.files.settings_file();
  if (!path) return reject(kUnableToGetConfigPath);
  if (!bounded) return reject(bounded.error());
  if (auto written = platform::replace_file(*path, text); !written)
    return reject(written.error().message);
  // The settings stay stored even when the set cannot be applied.
  auto applied = set_current_effect_set(context, settings.effect_set_name, settings.gain);
  if (!applied) return applied;
  return answer_null();
}

CommandResult play_effects(EffectManagerSlot& manager_slot, SeatSlot& seat_slot) {
  effect_set_log->info("Retrieved play command");
  // The seat before the effect manager: the program's one lock order.
  return seat_slot.with([&](std::optional<effects::Seat>& seat) {
    return manager_slot.with(
        [&](std::optional<std::unique_ptr<effects::EffectManager>>& manager) -> CommandResult {
          if (!manager || !*manager) {
            effect_set_log->error("ManagedEffectManager is None");
            return reject_null();
          }
          if (auto started = (*manager)->start_playback(seat); !started) {
            effect_set_log->error("Failed to play effects: {}", effects::debug(started.error()));
            return reject_null();
          }
          effect_set_log->info("Play effects");
          return answer_null();
        });
  });
}

CommandResult pause_effects(EffectManagerSlot& manager_slot) {
  effect_set_log->info("Retrieved pause command");
  return manager_slot.with(
      [&](std::optional<std::unique_ptr<effects::EffectManager>>& manager) -> CommandResult {
        if (!manager || !*manager) {
          effect_set_log->error("ManagedEffectManager is None");
          return reject_null();
        }
        (*manager)->stop_playback();
        effect_set_log->info("Paused effects");
        return answer_null();
      });
}

}  // namespace commands
