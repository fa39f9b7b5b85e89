// The command table: each command's argument keys in the order they are read, and the context its
// body gets.
#include <memory>

#include "command_bodies.hpp"
#include "commands/commands.hpp"
#include "dispatch.hpp"

namespace commands {

void register_commands(shell::CommandRegistry& table, Environment environment) {
  const auto env = std::make_shared<const Environment>(std::move(environment));
  const app::StateRegistry& registry = env->registry;
  const auto files = [env] { return Files{env->product_name, &env->out, &env->err}; };
  const auto dialogs = [env] { return DialogContext{&env->events, &env->dialogs, &env->err}; };
  const auto effect_set = [env, files](std::shared_ptr<AppStateSlot> app_state) {
    return EffectSetContext{std::move(app_state),
                            env->registry.state<EffectManagerSlot>(),
                            env->registry.state<SeatSlot>(),
                            env->registry.state<SampleRateSlot>(),
                            env->registry.state<GameSlot>(),
                            files()};
  };
  const auto recording = [env](std::shared_ptr<AppStateSlot> app_state) {
    return RecordingContext{std::move(app_state), env->registry.state<RecorderStateSlot>(),
                            env->registry.state<telemetry::TelemetryProvider>(), &env->out};
  };

  using effects::GainSettingsData;
  using effects::ProfileV2;
  using effects::UiEffect;
  using effects::UserSettings;
  using telemetry::ReplayController;
  using UiEffects = std::vector<UiEffect>;

  table.add("get_game_id", dispatch(
                               "get_game_id", registry,
                               [recording](std::shared_ptr<AppStateSlot> app_state) {
                                 return get_game_id(recording(std::move(app_state)));
                               },
                               State<AppStateSlot>{"appState"}));
  table.add("open_folder",
            dispatch(
                "open_folder", registry,
                [env](const std::string& path) { return open_folder(env->open_folder, path); },
                Key<std::string>{"path"}));
  table.add("save_profile",
            dispatch(
                "save_profile", registry,
                [files](const ProfileV2& profile) { return save_profile(files(), profile); },
                Key<ProfileV2>{"profile"}));
  table.add("play_effects",
            dispatch(
                "play_effects", registry,
                [](std::shared_ptr<EffectManagerSlot> manager, std::shared_ptr<SeatSlot> seat) {
                  return play_effects(*manager, *seat);
                },
                State<EffectManagerSlot>{"state"}, State<SeatSlot>{"seat"}));
  table.add("pause_effects",
            dispatch(
                "pause_effects", registry,
                [](std::shared_ptr<EffectManagerSlot> manager) { return pause_effects(*manager); },
                State<EffectManagerSlot>{"state"}));
  table.add("get_app_state",
            dispatch(
                "get_app_state", registry,
                [](std::shared_ptr<AppStateSlot> state) { return get_app_state(*state); },
                State<AppStateSlot>{"state"}));
  table.add("load_profiles",
            dispatch("load_profiles", registry, [files] { return load_profiles(files()); }));
  table.add("update_profile",
            dispatch(
                "update_profile", registry,
                [files](const ProfileV2& profile) { return update_profile(files(), profile); },
                Key<ProfileV2>{"profile"}));
  table.add("delete_profile",
            dispatch(
                "delete_profile", registry,
                [files](const std::string& name) { return delete_profile(files(), name); },
                Key<std::string>{"profileName"}));
  table.add("import_profile",
            dispatch("import_profile", registry, [dialogs] { return import_profile(dialogs()); }));
  table.add("load_effects_set",
            dispatch("load_effects_set", registry, [files] { return load_effects_set(files()); }));
  table.add("download_profile", dispatch(
                                    "download_profile", registry,
                                    [dialogs](const ProfileV2& profile) {
                                      return download_profile(dialogs(), profile);
                                    },
                                    Key<ProfileV2>{"profile"}));
  table.add("load_current_effect",
            dispatch(
                "load_current_effect", registry,
                [effect_set](std::shared_ptr<AppStateSlot> app_state, const UiEffects& effects,
                             const GainSettingsData& gain) {
                  return load_current_effect(effect_set(std::move(app_state)), effects, gain);
                },
                State<AppStateSlot>{"appState"}, Key<UiEffects>{"effects"},
                Key<GainSettingsData>{"gain"}));
  table.add("effect_profile_test",
            dispatch(
                "effect_profile_test", registry,
                [](std::shared_ptr<ReplayController> replay, const std::string& file_name) {
                  return effect_profile_test(*replay, file_name);
                },
                State<ReplayController>{"replay"}, Key<std::string>{"fileName"}));
  table.add("load_effect_settings", dispatch("load_effect_settings", registry,
                                             [files] { return load_effect_settings(files()); }));
  table.add("save_effects_profile",
            dispatch(
                "save_effects_profile", registry,
                [files](const std::string& name, const UiEffects& effects) {
                  return save_effects_profile(files(), name, effects);
                },
                Key<std::string>{"effectSetName"}, Key<UiEffects>{"effectSets"}));
  table.add(
      "save_effect_settings",
      dispatch(
          "save_effect_settings", registry,
          [effect_set](std::shared_ptr<AppStateSlot> app_state, const UserSettings& settings) {
            return save_effect_settings(effect_set(std::move(app_state)), settings);
          },
          State<AppStateSlot>{"appState"}, Key<UserSettings>{"effectsSettings"}));
  table.add("stop_telemetry_replay", dispatch(
                                         "stop_telemetry_replay", registry,
                                         [](std::shared_ptr<ReplayController> replay) {
                                           return stop_telemetry_replay(*replay);
                                         },
                                         State<ReplayController>{"replay"}));
  table.add("save_effects_settings", dispatch(
                                         "save_effects_settings", registry,
                                         [files](const UserSettings& settings) {
                                           return save_effects_settings(files(), settings);
                                         },
                                         Key<UserSettings>{"effectsSettings"}));
  table.add("start_telemetry_replay",
            dispatch(
                "start_telemetry_replay", registry,
                [env, files](std::shared_ptr<ReplayController> replay, shell::Reply reply) {
                  start_telemetry_replay(files(), env->dialogs, *replay, std::move(reply));
                },
                State<ReplayController>{"replay"}));
  table.add("set_current_effect_set",
            dispatch(
                "set_current_effect_set", registry,
                [effect_set](std::shared_ptr<AppStateSlot> app_state, const std::string& name,
                             const GainSettingsData& gain) {
                  return set_current_effect_set(effect_set(std::move(app_state)), name, gain);
                },
                State<AppStateSlot>{"appState"}, Key<std::string>{"effectSetName"},
                Key<GainSettingsData>{"gain"}));
  table.add("stop_telemetry_recording", dispatch(
                                            "stop_telemetry_recording", registry,
                                            [](std::shared_ptr<RecorderStateSlot> recorder) {
                                              return stop_telemetry_recording(*recorder);
                                            },
                                            State<RecorderStateSlot>{"recorder"}));
  table.add("start_telemetry_recording",
            dispatch(
                "start_telemetry_recording", registry,
                [recording](std::shared_ptr<AppStateSlot> app_state) {
                  return start_telemetry_recording(recording(std::move(app_state)));
                },
                State<AppStateSlot>{"appState"}));
  table.add("load_effect_profiles_names", dispatch(
                                              "load_effect_profiles_names", registry,
                                              [files](std::shared_ptr<AppStateSlot> app_state) {
                                                return load_effect_profiles_names(files(),
                                                                                  *app_state);
                                              },
                                              State<AppStateSlot>{"appState"}));
}

}  // namespace commands
