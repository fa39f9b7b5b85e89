#include <memory>
#include <optional>
#include <ostream>

#include "app/seat_search.hpp"
#include "app/shared_states.hpp"
#include "app/state_registry.hpp"
#include "board/board.hpp"
#include "default_files.hpp"
#include "effects/effect_manager.hpp"
#include "legacy_preset.hpp"
#include "logging/targets.hpp"
#include "setup/setup_task.hpp"
#include "stored_effect_set.hpp"
#include "telemetry_parts.hpp"

namespace setup {
namespace {

using Result = std::expected<void, std::string>;

// The slots an attempt fills, looked up once.
struct Slots {
  std::shared_ptr<app::SeatSlot> seat;
  std::shared_ptr<app::SampleRateSlot> sample_rate;
  std::shared_ptr<app::ReplayControllerSlot> replay;
  std::shared_ptr<app::TelemetryProviderSlot> provider;
  std::shared_ptr<app::EffectManagerSlot> effect_manager;
  std::shared_ptr<app::GameSlot> game;
};

std::expected<Slots, std::string> find_slots(const app::StateRegistry& registry) {
  Slots slots{registry.state<app::SeatSlot>(),
              registry.state<app::SampleRateSlot>(),
              registry.state<app::ReplayControllerSlot>(),
              registry.state<app::TelemetryProviderSlot>(),
              registry.state<app::EffectManagerSlot>(),
              registry.state<app::GameSlot>()};
  if (!slots.seat || !slots.sample_rate || !slots.replay || !slots.provider ||
      !slots.effect_manager || !slots.game) {
    return std::unexpected(std::string("the shared slots are not registered"));
  }
  return slots;
}

// Stores `value` in `slot` and runs `rest` with the slot still locked; when `rest` fails the slot
// is emptied again, so that nothing a failed attempt built outlives it.
template <typename T, typename Rest>
Result store_and_hold(concurrency::Slot<T>& slot, T value, Rest&& rest) {
  return slot.with([&](std::optional<T>& held) -> Result {
    held = std::move(value);
    Result result = rest();
    if (!result) held.reset();
    return result;
  });
}

// Steps from the seat slot on: every slot stays locked from the moment it is filled until the
// attempt ends.
Result fill_slots(const SetupContext& context, const Slots& slots,
                  std::shared_ptr<platform::AudioHost> host, app::SeatSearchResult found,
                  app::AppState& state) {
  logging::Target& log = logging::targets::app_lib;
  const std::uint32_t rate = found.config.sample_rate;
  return store_and_hold(*slots.seat, found.seat, [&]() -> Result {
    log->info("SampleRate: {}", rate);
    return store_and_hold(*slots.sample_rate, app::SampleRate{rate}, [&]() -> Result {
      log->info("Found seat: {}. Seat configuration: [Channels: {}]",
                effects::display_name(found.seat), effects::channel_count(found.seat.kind));
      TelemetryParts telemetry = build_telemetry(context.live_sources());
      return store_and_hold(*slots.replay, telemetry.controller, [&]() -> Result {
        return store_and_hold(*slots.provider, telemetry.provider, [&]() -> Result {
          effects::AppHandle effects_app{slots.game, context.analytics, context.folders.settings,
                                         [app = context.app] { app->restart(); }};
          auto manager = std::make_unique<effects::EffectManager>(
              found.seat, host, found.device, found.config, std::move(effects_app),
              telemetry.provider->subscribe_telemetry());
          log->info("Effect manager");
          // The seat plays from the start what the settings name, as a pick on the page would.
          // The game slot stays locked until the list is in place, as at a session start: the
          // effects thread may already start a session, and its list for that game must not be
          // replaced by one for the game read before.
          slots.game->with([&](const std::optional<telemetry::Game>& game) {
            apply_stored_effect_set(context.folders, game.value_or(telemetry::Game::AssettoCorsa),
                                    rate, *manager);
          });
          if (auto started = manager->start_playback(found.seat); !started) {
            log->error("Failed to start effects: {}", effects::debug(started.error()));
          } else {
            log->info("Started effects");
          }

          log->info("Setting up recorder");
          auto recordings = context.folders.telemetry();
          if (!recordings) {
            log->error("Failed to get document dir: {}", recordings.error());
            return std::unexpected(recordings.error());
          }
          app::StateRegistry& registry = context.app->state();
          registry.manage(std::make_shared<app::RecorderStateSlot>(
              app::RecorderState{std::nullopt, *recordings, telemetry.provider}));

          return store_and_hold(*slots.effect_manager, std::move(manager), [&]() -> Result {
            registry.manage(std::make_shared<telemetry::ReplayController>(telemetry.controller));
            registry.manage(telemetry.provider);
            registry.manage(std::make_shared<app::SampleRate>(app::SampleRate{rate}));
            registry.manage(std::make_shared<effects::Seat>(found.seat));
            state.setup = true;
            log->info("Setup complete");
            return {};
          });
        });
      });
    });
  });
}

Result attempt(const SetupContext& context, app::AppState& state) {
  logging::Target& log = logging::targets::app_lib;
  log->info("Setting up app");
  if (auto made = make_data_folders(context.folders, context.development_run); !made) return made;
  if (auto written = write_default_settings(context.folders); !written) return written;

  log->info("Setting Seat");
  auto host = context.audio_host();
  if (!host) return std::unexpected(host.error());
  auto found = app::find_seat(**host, *context.out);
  if (!found) return std::unexpected(app::display(found.error()));

  const bool reset = preset_reset_requested();
  if (reset) {
    log->warn("Reseting default profiles due to: {}", kPresetResetVariable);
  }
  const auto presets = default_presets(found->config.sample_rate);

  const auto config = context.folders.config();
  if (!config) return std::unexpected(std::string("failed to get config path"));
  migrate_legacy_preset(*config, *context.analytics, *context.err);
  write_default_presets(*config, presets, reset);

  // The board's outcome is logged inside; set-up goes on without a board.
  (void)board::configure_board(*context.hid, *context.out, *context.err);

  auto slots = find_slots(context.app->state());
  if (!slots) return std::unexpected(slots.error());
  return fill_slots(context, *slots, std::move(*host), std::move(*found), state);
}

}  // namespace

std::expected<void, std::string> run_setup(const SetupContext& context) {
  const auto app_state = context.app->state().state<app::AppStateSlot>();
  if (!app_state) return std::unexpected(std::string("the app state is not registered"));
  return app_state->with([&](std::optional<app::AppState>& state) -> Result {
    logging::targets::app_lib->info("Send app_state");
    if (!state) state.emplace();
    if (state->setup) {
      *context.out << "App ready" << std::endl;
      return {};
    }
    return attempt(context, *state);
  });
}

}  // namespace setup
