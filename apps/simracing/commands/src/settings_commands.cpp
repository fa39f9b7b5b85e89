// load_effects_set, load_effect_settings, save_effects_profile, save_effects_settings,
// load_effect_profiles_names.
#include <ostream>
#include <system_error>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "json_values.hpp"
#include "logging/targets.hpp"
#include "platform/atomic_file.hpp"
#include "platform/read_file.hpp"

namespace commands {
namespace {

// Log target for save_effects_settings, which sends the page only a null rejection and writes the
// real cause here.
logging::Target& settings_log = logging::targets::app_lib_ui_commands;

// An effect list replaces only an effect list: a preset, or anything else stored under the name,
// stays as it is.
std::expected<void, std::string> check_replaceable_by_effect_list(const std::filesystem::path& path,
                                                                  std::string_view name) {
  // Reading the stored file tells apart a name that is free, one already holding an effect list,
  // and one holding something else.
  const auto stored = platform::read_text_file(path);
  // No file under this name yet, so the effect list can be created there.
  if (!stored && stored.error().missing) return {};
  // The stored file already parses as an effect list, so overwriting it loses nothing of another
  // kind.
  if (stored && effects::parse_ui_effect_list(*stored)) return {};
  // The title is quoted in the refusal text, so a title of Night appears as "Night".
  const std::string quoted = "\"" + std::string(name) + "\"";
  std::string what;
  if (!stored) {
    what = "The file of " + quoted + " cannot be read (" + stored.error().message + ")";
  } else if (effects::parse_profile_v2(*stored)) {
    what = "A preset is saved under the title " + quoted;
  } else {
    what = "The file of " + quoted + " holds no effect list";
  }
  return std::unexpected(what + ": an effect list cannot replace it");
}

}  // namespace

// Every failure along the way answers null rather than rejecting: no config folder, a settings
// file that is not UserSettings, a named list that is missing or is not a list, or a list that
// cannot be turned into a value. The second read takes its file name from effect_set_name in the
// first, so settings must be read first.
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
  // The answer is a two-element array: the settings first, then the effect list they name.
  return nlohmann::ordered_json::array({settings_value(*stored), std::move(*list_value)});
}

CommandResult load_effect_settings(const Files& files) {
  // Used when there is no settings path and when the stored text does not parse.
  const effects::UserSettings defaults{"Immersive ACC", {0.8F, 0.8F}};
  const auto path = files.settings_file();
  if (!path) return settings_value(defaults);
  // A file that cannot be read counts as empty, which reads as no settings.
  const std::string text = read_config_text(*path).value_or(std::string());
  // Empty text from an unreadable file fails to parse, so it falls back to the defaults too.
  const auto settings = effects::parse_user_settings(text);
  return settings_value(settings ? *settings : defaults);
}

// The checks run in a fixed order and each rejects with its own text before anything is written:
// config folder, title, serialization, size, then whether the existing file may be replaced. The
// title is checked before it is joined into a path, so a title with a separator or dots is refused
// before any path is built from it.
CommandResult save_effects_profile(const Files& files, std::string_view effect_set_name,
                                   const std::vector<effects::UiEffect>& effects) {
  const auto folder = files.config_folder();
  if (!folder) return reject(kUnableToGetConfigPath);
  if (auto checked = check_title_to_save(effect_set_name); !checked) return reject(checked.error());
  std::string text;
  if (auto written = effects::serialize_ui_effect_list(text, effects); !written) {
    return reject(written.error().message);
  }
  if (auto bounded = check_config_file_size("effect list", text); !bounded) {
    return reject(bounded.error());
  }
  // An effect list is stored as "<title>.json" directly in the config folder.
  const auto path = *folder / (std::string(effect_set_name) + ".json");
  if (auto replaceable = check_replaceable_by_effect_list(path, effect_set_name); !replaceable) {
    return reject(replaceable.error());
  }
  // Reached only once every check has passed, so a refused save leaves the folder as it was.
  if (auto replaced = platform::replace_file(path, text); !replaced)
    return reject(replaced.error().message);
  return answer_null();
}

CommandResult save_effects_settings(const Files& files, const effects::UserSettings& settings) {
  // The page is told only that the call failed; the log says why.
  const auto path = files.settings_file();
  if (!path) {
    settings_log->error("save_effects_settings: {}", path.error());
    return reject_null();
  }
  if (auto written = write_settings_pretty(*path, settings); !written) {
    settings_log->error("save_effects_settings: {}", written.error());
    return reject_null();
  }
  return answer_null();
}

CommandResult load_effect_profiles_names(const Files& files, AppStateSlot& state) {
  // The slot may hold no state before start-up has filled it; that case counts as not set up.
  const bool setup = state.with([](auto& value) { return value && value->setup; });
  if (!setup) return reject("App not ready");
  const auto folder = files.config_folder();
  if (!folder) return reject(kUnableToGetConfigPath);
  std::error_code error;
  // A failed status check also returns false, so an unreadable folder gets the same rejection as a
  // missing one.
  if (!std::filesystem::is_directory(*folder, error)) return reject("Config Directory not setup");
  std::filesystem::directory_iterator listing(*folder, error);
  if (error) return reject(error.message());
  nlohmann::json names = nlohmann::json::array();
  for (; listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    // Entries that profile_name_of_entry does not turn into a name are skipped and add nothing to
    // the answer.
    if (auto name = effects::profile_name_of_entry(listing->path())) names.push_back(*name);
  }
  // An entry the listing could not read is skipped, as the listing's end.
  return names;
}

}  // namespace commands
