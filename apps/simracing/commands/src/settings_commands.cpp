// load_effects_set, load_effect_settings, save_effects_profile, save_effects_settings,
// load_effect_profiles_names.
#include <ostream>
#include <system_error>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "json_values.hpp"
#include "platform/atomic_file.hpp"

namespace commands {

CommandResult load_effects_set(const Files& files) {
  const auto folder = files.config_folder();
  if (!folder) return answer_null();
  const auto settings = read_json_file(*folder, "settings", *files.out);
  const auto* stored = std::get_if<effects::UserSettings>(&settings);
  if (!stored) return answer_null();
  const auto effects = read_json_file(*folder, stored->effect_set_name, *files.out);
  const auto* list = std::get_if<std::vector<effects::UiEffect>>(&effects);
  if (!list) return answer_null();
  auto list_value = effect_list_value(*list);
  if (!list_value) return answer_null();
  return nlohmann::ordered_json::array({settings_value(*stored), std::move(*list_value)});
}

CommandResult load_effect_settings(const Files& files) {
  const effects::UserSettings defaults{"Immersive ACC", {0.8F, 0.8F}};
  const auto path = files.settings_file();
  if (!path) return settings_value(defaults);
  // A file that cannot be read counts as empty, which reads as no settings.
  const std::string text = read_text_file(*path).value_or(std::string());
  const auto settings = effects::parse_user_settings(text);
  return settings_value(settings ? *settings : defaults);
}

CommandResult save_effects_profile(const Files& files, std::string_view effect_set_name,
                                   const std::vector<effects::UiEffect>& effects) {
  const auto folder = files.config_folder();
  if (!folder) return reject(kUnableToGetConfigPath);
  if (auto checked = check_preset_name(effect_set_name); !checked) return reject(checked.error());
  std::string text;
  if (auto written = effects::serialize_ui_effect_list(text, effects); !written) {
    return reject(written.error().message);
  }
  const auto path = *folder / (std::string(effect_set_name) + ".json");
  if (auto replaced = platform::replace_file(path, text); !replaced)
    return reject(replaced.error().message);
  return answer_null();
}

CommandResult save_effects_settings(const Files& files, const effects::UserSettings& settings) {
  const auto path = files.settings_file();
  if (!path) return reject_null();
  if (!write_settings_pretty(*path, settings)) return reject_null();
  return answer_null();
}

CommandResult load_effect_profiles_names(const Files& files, AppStateSlot& state) {
  const bool setup = state.with([](auto& value) { return value && value->setup; });
  if (!setup) return reject("App not ready");
  const auto folder = files.config_folder();
  if (!folder) return reject(kUnableToGetConfigPath);
  std::error_code error;
  if (!std::filesystem::is_directory(*folder, error)) return reject("Config Directory not setup");
  std::filesystem::directory_iterator listing(*folder, error);
  if (error) return reject(error.message());
  nlohmann::json names = nlohmann::json::array();
  for (; listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    if (auto name = effects::profile_name_of_entry(listing->path())) names.push_back(*name);
  }
  // An entry the listing could not read is skipped, as the listing's end.
  return names;
}

}  // namespace commands
