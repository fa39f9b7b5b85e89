// get_app_state, load_profiles, save_profile, update_profile, delete_profile.
#include <ostream>
#include <system_error>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "effects/preset_json.hpp"
#include "json/error.hpp"
#include "json/quoted.hpp"
#include "json_values.hpp"
#include "platform/atomic_file.hpp"

namespace commands {
namespace {

// Strips every ".json" wherever it occurs, not only at the end, rescanning after each erase:
// "my.jsonx.json" becomes "myx.json", then "myx". The result only names the file in a parse-error
// message.
std::string without_json_suffixes(std::string name) {
  for (auto at = name.find(".json"); at != std::string::npos; at = name.find(".json")) {
    name.erase(at, 5);
  }
  return name;
}

// A preset is a regular file whose extension is exactly ".json" (case matters) and whose name
// holds no "settings" anywhere, so "car_settings_v1.json" is passed over. An entry whose type
// cannot be read counts as no preset.
bool is_preset_file(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  const std::filesystem::path& path = entry.path();
  return path.extension() == ".json" &&
         path.filename().string().find("settings") == std::string::npos;
}

// Keeps the legacy file's bytes in the migrated folder and only then rewrites it as a preset, so
// that a failed copy never costs the original. Failures are reported and skipped: the converted
// preset is answered all the same.
void migrate(const Files& files, const std::filesystem::path& path, const std::string& old_text,
             const effects::ProfileV2& converted) {
  // Reports one failure with the path shortened. It returns void, so each step below can "return
  // fail(...)" to end the migration there.
  auto fail = [&](std::string_view what, const std::string& why) {
    *files.err << "Failed to " << what << " "
               << json::debug_excerpt(path.string(), json::path_excerpt_bytes) << ": " << why
               << std::endl;
  };
  const auto migrated = files.migrated_folder();
  if (!migrated) return fail("migrate", migrated.error());
  std::error_code error;
  // Creates only the last folder level. A folder that is already there is no error, so later
  // migrations reuse it.
  std::filesystem::create_directory(*migrated, error);
  if (error) return fail("create the migrated folder for", error.message());
  if (auto copied = platform::replace_file(*migrated / path.filename(), old_text); !copied) {
    return fail("back up", copied.error().message);
  }
  // Serialized only once the backup holds, and size-checked like any saved preset, so an oversized
  // conversion leaves the legacy file as it was.
  std::string text;
  if (auto written = effects::serialize_profile_v2(text, converted); !written) {
    return fail("convert", written.error().message);
  }
  if (auto bounded = check_config_file_size("preset", text); !bounded) {
    return fail("convert", bounded.error());
  }
  if (auto rewritten = platform::replace_file(path, text); !rewritten)
    fail("rewrite", rewritten.error().message);
}

// The preset's file, once its title has passed `check`.
std::expected<std::filesystem::path, std::string> preset_path(
    const Files& files, std::string_view title,
    std::expected<void, std::string> (*check)(std::string_view) = check_preset_name) {
  // The folder is checked before the title, so a missing config folder is what gets reported when
  // both fail. A title "Rally" that passes gives <config>/Rally.json.
  const auto folder = files.config_folder();
  if (!folder) return std::unexpected(std::string(kUnableToGetConfigPath));
  if (auto checked = check(title); !checked) return std::unexpected(checked.error());
  return *folder / (std::string(title) + ".json");
}

// The preset's compact JSON, if its file would read back.
std::expected<std::string, std::string> preset_text(const effects::ProfileV2& profile) {
  std::string text;
  if (auto written = effects::serialize_profile_v2(text, profile); !written) {
    return std::unexpected(written.error().message);
  }
  // Bounded here so that save and update refuse an oversized preset before touching the disk.
  if (auto bounded = check_config_file_size("preset", text); !bounded) {
    return std::unexpected(bounded.error());
  }
  return text;
}

// An error while checking counts as absent.
bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

CommandResult get_app_state(AppStateSlot& state) {
  // An empty slot reads as not set up.
  const bool setup = state.with([](auto& value) { return value && value->setup; });
  return nlohmann::json{{"setup", setup}};
}

CommandResult load_profiles(const Files& files) {
  const auto folder = files.config_folder();
  if (!folder) return reject(kUnableToGetConfigPath);
  std::error_code error;
  std::filesystem::directory_iterator listing(*folder, error);
  if (error) return reject(error.message());
  nlohmann::ordered_json presets = nlohmann::ordered_json::array();
  // A failed increment is caught at the top of the next pass or, if it ended the listing, after
  // the loop. Either way the whole call is rejected.
  for (; listing != std::filesystem::directory_iterator(); listing.increment(error)) {
    if (error) return reject(error.message());
    const std::filesystem::directory_entry& entry = *listing;
    if (!is_preset_file(entry)) continue;
    const std::string name = without_json_suffixes(entry.path().filename().string());
    const auto text = read_config_text(entry.path());
    // Unreadable files are skipped silently; unparsable ones get a note on the out stream.
    if (!text) continue;
    auto parsed = effects::parse_profile(*text);
    if (!parsed) {
      *files.out << "File Name: " << json::debug_excerpt(name, json::path_excerpt_bytes)
                 << std::endl;
      *files.out << "Profile parse error: " << json::error_excerpt(parsed.error()) << std::endl;
      continue;
    }
    // Read before the move below, which consumes the parsed variant. A plain effect list is the
    // legacy form that gets migrated.
    const bool legacy = std::holds_alternative<std::vector<effects::UiEffect>>(*parsed);
    effects::ProfileV2 profile = effects::into_profile_v2(std::move(*parsed));
    if (legacy) migrate(files, entry.path(), *text, profile);
    // A preset whose value cannot be built is left out of the answer without a message.
    if (auto value = profile_value(profile)) presets.push_back(std::move(*value));
  }
  if (error) return reject(error.message());
  return presets;
}

CommandResult save_profile(const Files& files, const effects::ProfileV2& profile) {
  const auto path = preset_path(files, profile.profile_name, check_title_to_save);
  if (!path) return reject(path.error());
  // Saving never overwrites an existing title; update_profile is the way to change one.
  if (path_exists(*path)) return reject("Title should always be unique");
  const auto text = preset_text(profile);
  if (!text) return reject(text.error());
  if (auto created = platform::create_new_file(*path, *text); !created)
    return reject(created.error().message);
  return answer_null();
}

CommandResult update_profile(const Files& files, const effects::ProfileV2& profile) {
  const auto path = preset_path(files, profile.profile_name, check_title_to_save);
  if (!path) return reject(path.error());
  // Updating is the reverse: the file must already exist, and it is replaced whole.
  if (!path_exists(*path)) return reject("Please check the title you have entered");
  const auto text = preset_text(profile);
  if (!text) return reject(text.error());
  if (auto replaced = platform::replace_file(*path, *text); !replaced)
    return reject(replaced.error().message);
  return answer_null();
}

CommandResult delete_profile(const Files& files, std::string_view profile_name) {
  const auto path = preset_path(files, profile_name);
  if (!path) return reject(path.error());
  if (!path_exists(*path)) return reject("Unable to delete the profile");
  std::error_code error;
  // A file already gone when remove runs gives false with no error, and is answered as success.
  if (!std::filesystem::remove(*path, error) && error) return reject(error.message());
  return answer_null();
}

}  // namespace commands
