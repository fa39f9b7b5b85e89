#pragma once

// The bodies of the UI commands, each given a typed context: the shared values it needs (a null
// one answers with that value's own "not ready" text) and the folders and streams it uses.

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/shared_states.hpp"
#include "commands/commands.hpp"
#include "effects/preset.hpp"
#include "shell/commands.hpp"
#include "shell/dialog_service.hpp"
#include "shell/event_sink.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"

namespace commands {

using app::AppStateSlot;
using app::EffectManagerSlot;
using app::GameSlot;
using app::RecorderStateSlot;
using app::SampleRateSlot;
using app::SeatSlot;
using shell::CommandResult;
using PathResult = std::expected<std::filesystem::path, std::string>;

inline CommandResult answer_null() { return nlohmann::json(nullptr); }
inline CommandResult reject(std::string_view text) {
  return std::unexpected(nlohmann::json(std::string(text)));
}
inline CommandResult reject_null() { return std::unexpected(nlohmann::json(nullptr)); }

// The data folder and the streams for whole-line diagnostics.
struct Files {
  std::string product_name;
  std::ostream* out;
  std::ostream* err;
  PathResult config_folder() const { return app::config_path(product_name); }
  PathResult settings_file() const { return app::settings_path(product_name); }
  PathResult migrated_folder() const { return app::migrated_path(product_name); }
  PathResult recordings_folder() const { return app::telemetry_path(product_name); }
};

// Preset files.
CommandResult get_app_state(AppStateSlot& state);
CommandResult load_profiles(const Files& files);
CommandResult save_profile(const Files& files, const effects::ProfileV2& profile);
CommandResult update_profile(const Files& files, const effects::ProfileV2& profile);
CommandResult delete_profile(const Files& files, std::string_view profile_name);

// The file manager, on the data folder and the paths handed to the page.
class HandedPaths;
struct FolderContext {
  const FolderOpener* opener;
  const HandedPaths* handed;
  Files files;
};
CommandResult open_folder(const FolderContext& context, const std::string& path);

// Settings and effect-list files.
CommandResult load_effects_set(const Files& files);
CommandResult load_effect_settings(const Files& files);
CommandResult save_effects_profile(const Files& files, std::string_view effect_set_name,
                                   const std::vector<effects::UiEffect>& effects);
CommandResult save_effects_settings(const Files& files, const effects::UserSettings& settings);
CommandResult load_effect_profiles_names(const Files& files, AppStateSlot& state);

// The effect list that plays.
struct EffectSetContext {
  std::shared_ptr<AppStateSlot> app_state;      // "App not ready"
  std::shared_ptr<EffectManagerSlot> manager;   // "Effect state not ready"
  std::shared_ptr<SeatSlot> seat;               // "Seat not ready"
  std::shared_ptr<SampleRateSlot> sample_rate;  // "Sample Rate not ready"
  std::shared_ptr<GameSlot> game;               // none: Assetto Corsa
  Files files;
};
CommandResult set_current_effect_set(const EffectSetContext& context,
                                     const std::string& effect_set_name,
                                     const effects::GainSettingsData& gain);
CommandResult load_current_effect(const EffectSetContext& context,
                                  const std::vector<effects::UiEffect>& effects,
                                  const effects::GainSettingsData& gain);
CommandResult save_effect_settings(const EffectSetContext& context,
                                   const effects::UserSettings& settings);
CommandResult play_effects(EffectManagerSlot& manager, SeatSlot& seat);
CommandResult pause_effects(EffectManagerSlot& manager);

// Import and export through the file dialogs; the outcome comes later as an event.
struct DialogContext {
  shell::EventSink* events;
  shell::DialogService* dialogs;
  std::ostream* err;
  HandedPaths* handed;  // the export's path is noted before the page hears of it
};
CommandResult import_profile(const DialogContext& context);
CommandResult download_profile(const DialogContext& context, const effects::ProfileV2& profile);

// Recording.
struct RecordingContext {
  std::shared_ptr<AppStateSlot> app_state;                       // "App no ready"
  std::shared_ptr<RecorderStateSlot> recorder;                   // registered with the provider
  std::shared_ptr<const telemetry::TelemetryProvider> provider;  // "No session info" without
  std::ostream* out;
};
CommandResult get_game_id(const RecordingContext& context);
CommandResult start_telemetry_recording(const RecordingContext& context);
CommandResult stop_telemetry_recording(RecorderStateSlot& recorder);

// Replay.
void start_telemetry_replay(const Files& files, shell::DialogService& dialogs,
                            const telemetry::ReplayController& replay, shell::Reply reply);
CommandResult stop_telemetry_replay(const telemetry::ReplayController& replay);
CommandResult effect_profile_test(const telemetry::ReplayController& replay,
                                  const std::string& file_name);

}  // namespace commands
