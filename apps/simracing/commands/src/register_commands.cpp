// The command table: each command's argument keys in the order they are read, and the context its
// body gets.
#include <memory>
#include <string>
#include <string_view>

#include "command_bodies.hpp"
#include "commands/commands.hpp"
#include "dispatch.hpp"
#include "handed_paths.hpp"

namespace commands {

// Every body below captures env or handed by shared pointer, so the environment and the handed set
// live as long as the table keeps any command. The raw pointers placed in contexts point into
// these shared objects.
void register_commands(shell::CommandRegistry& table, Environment environment) {
  const auto env = std::make_shared<const Environment>(std::move(environment));
  const app::StateRegistry& registry = env->registry;
  // Builds a new Files at each call, pointing into env's streams; no context is kept between
  // calls.
  const auto files = [env] { return Files{env->product_name, &env->out, &env->err}; };
  // What the page was told of, for open_folder; it lives as long as the commands.
  const auto handed = std::make_shared<HandedPaths>();
  // Every dialog command shares the one HandedPaths with open_folder, so an export written through
  // it is one that open_folder will later accept.
  const auto dialogs = [env, handed] {
    return DialogContext{&env->events, &env->dialogs, &env->err, handed.get()};
  };
  // Notes the "file_path" of a recording's or replay's answer before the page gets it.
  const auto noting_file_path = [handed](shell::CommandResult result) {
    // Only an object answer with a string file_path is noted; rejections and other shapes pass
    // through unchanged. A recording's answer {"file_path": "<recordings folder>"} adds that
    // folder.
    if (result && result->is_object()) {
      if (const auto path = result->find("file_path"); path != result->end() && path->is_string()) {
        handed->add(path->get<std::string>());
      }
    }
    return result;
  };
  // The slots are fetched from the registry at each call; only the app state comes in from the
  // dispatcher.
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

  // Registers a command under `name`, the same name its rejections give.
  const auto add = [&](std::string_view name, auto body, auto... arguments) {
    table.add(std::string(name), dispatch(name, registry, std::move(body), arguments...));
  };

  add(
      "get_game_id",
      [recording](std::shared_ptr<AppStateSlot> app_state) {
        return get_game_id(recording(std::move(app_state)));
      },
      State<AppStateSlot>{"appState"});
  add(
      "open_folder",
      [env, handed, files](const std::string& path) {
        // open_folder gets the same handed set that the dialogs and noting_file_path fill, plus
        // the opener from env.
        return open_folder(FolderContext{&env->open_folder, handed.get(), files()}, path);
      },
      Key<std::string>{"path"});
  add(
      "save_profile", [files](const ProfileV2& profile) { return save_profile(files(), profile); },
      Key<ProfileV2>{"profile"});
  add(
      "play_effects",
      [](std::shared_ptr<EffectManagerSlot> manager, std::shared_ptr<SeatSlot> seat) {
        return play_effects(*manager, *seat);
      },
      State<EffectManagerSlot>{"state"}, State<SeatSlot>{"seat"});
  add(
      "pause_effects",
      [](std::shared_ptr<EffectManagerSlot> manager) { return pause_effects(*manager); },
      State<EffectManagerSlot>{"state"});
  // This command reads its AppStateSlot under "state", while the others that take one use
  // "appState".
  add(
      "get_app_state", [](std::shared_ptr<AppStateSlot> state) { return get_app_state(*state); },
      State<AppStateSlot>{"state"});
  add("load_profiles", [files] { return load_profiles(files()); });
  add(
      "update_profile",
      [files](const ProfileV2& profile) { return update_profile(files(), profile); },
      Key<ProfileV2>{"profile"});
  add(
      "delete_profile", [files](const std::string& name) { return delete_profile(files(), name); },
      Key<std::string>{"profileName"});
  // Answers null at once; the chosen preset reaches the page later as an "import_profile" event.
  add("import_profile", [dialogs] { return import_profile(dialogs()); });
  add("load_effects_set", [files] { return load_effects_set(files()); });
  // The preset is serialized before the dialog opens, so a preset that cannot be written is
  // refused without showing the dialog.
  add(
      "download_profile",
      [dialogs](const ProfileV2& profile) { return download_profile(dialogs(), profile); },
      Key<ProfileV2>{"profile"});
  add(
      "load_current_effect",
      [effect_set](std::shared_ptr<AppStateSlot> app_state, const UiEffects& effects,
                   const GainSettingsData& gain) {
        return load_current_effect(effect_set(std::move(app_state)), effects, gain);
      },
      State<AppStateSlot>{"appState"}, Key<UiEffects>{"effects"}, Key<GainSettingsData>{"gain"});
  // Plays a built-in recording by name. The name gets ".jsonl.gz" appended and its backslashes
  // turned into slashes before the lookup.
  add(
      "effect_profile_test",
      [](std::shared_ptr<ReplayController> replay, const std::string& file_name) {
        return effect_profile_test(*replay, file_name);
      },
      State<ReplayController>{"replay"}, Key<std::string>{"fileName"});
  add("load_effect_settings", [files] { return load_effect_settings(files()); });
  add(
      "save_effects_profile",
      [files](const std::string& name, const UiEffects& effects) {
        return save_effects_profile(files(), name, effects);
      },
      Key<std::string>{"effectSetName"}, Key<UiEffects>{"effectSets"});
  // Distinct from save_effects_settings below: this one goes through the effect-set context and
  // the app state, that one only through Files.
  add(
      "save_effect_settings",
      [effect_set](std::shared_ptr<AppStateSlot> app_state, const UserSettings& settings) {
        return save_effect_settings(effect_set(std::move(app_state)), settings);
      },
      State<AppStateSlot>{"appState"}, Key<UserSettings>{"effectsSettings"});
  add(
      "stop_telemetry_replay",
      [](std::shared_ptr<ReplayController> replay) { return stop_telemetry_replay(*replay); },
      State<ReplayController>{"replay"});
  add(
      "save_effects_settings",
      [files](const UserSettings& settings) { return save_effects_settings(files(), settings); },
      Key<UserSettings>{"effectsSettings"});
  // The only body that answers through a Reply instead of returning. The answer is sent from the
  // dialog's worker once the user has picked, after noting_file_path has recorded the replayed
  // file.
  add(
      "start_telemetry_replay",
      [env, files, noting_file_path](std::shared_ptr<ReplayController> replay, shell::Reply reply) {
        start_telemetry_replay(files(), env->dialogs, *replay,
                               [reply = std::move(reply), noting_file_path](auto result) {
                                 reply(noting_file_path(std::move(result)));
                               });
      },
      State<ReplayController>{"replay"});
  add(
      "set_current_effect_set",
      [effect_set](std::shared_ptr<AppStateSlot> app_state, const std::string& name,
                   const GainSettingsData& gain) {
        return set_current_effect_set(effect_set(std::move(app_state)), name, gain);
      },
      State<AppStateSlot>{"appState"}, Key<std::string>{"effectSetName"},
      Key<GainSettingsData>{"gain"});
  // Stopping needs only the recorder slot, and it answers null even when no recording ran.
  add(
      "stop_telemetry_recording",
      [](std::shared_ptr<RecorderStateSlot> recorder) {
        return stop_telemetry_recording(*recorder);
      },
      State<RecorderStateSlot>{"recorder"});
  add(
      "start_telemetry_recording",
      [recording, noting_file_path](std::shared_ptr<AppStateSlot> app_state) {
        // The recordings folder is noted before the page gets the answer, so an open_folder on it
        // right afterwards is already accepted.
        return noting_file_path(start_telemetry_recording(recording(std::move(app_state))));
      },
      State<AppStateSlot>{"appState"});
  add(
      "load_effect_profiles_names",
      [files](std::shared_ptr<AppStateSlot> app_state) {
        // The app state slot is passed by reference here, not through the effect-set context.
        return load_effect_profiles_names(files(), *app_state);
      },
      State<AppStateSlot>{"appState"});
}

}  // namespace commands
