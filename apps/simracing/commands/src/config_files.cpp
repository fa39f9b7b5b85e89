/*
 * Checks the names the page gives for files of the config folder, reads and bounds those files,
 * and loads or writes settings.json. read_json_file ties these together. It checks the name,
 * writes default settings when settings.json is absent, and logs the path to `out`. It then reads
 * the text through read_config_text and parses it as settings or as an effect list, answering
 * NoContent on every failure.
 */
#include "config_files.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <system_error>
#include <utility>

#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file_name.hpp"
#include "platform/read_file.hpp"

namespace commands {
namespace {

logging::Target& config_log = logging::targets::app_lib_ui_commands;

// Lowers only the name's letters, since the literal is already lower case: "Settings" matches,
// while "settings2" fails on length alone.
bool names_settings_file(std::string_view name) {
  constexpr std::string_view settings = "settings";
  return name.size() == settings.size() &&
         std::equal(name.begin(), name.end(), settings.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::expected<void, std::string> check_preset_name(std::string_view name) {
  if (auto checked = platform::check_file_name(name); !checked) return checked;
  if (names_settings_file(name)) {
    return std::unexpected("Invalid name \"" + std::string(name) +
                           "\": the name is kept for the settings file");
  }
  return {};
}

std::expected<void, std::string> check_title_to_save(std::string_view name) {
  if (auto checked = check_preset_name(name); !checked) return checked;
  // This search keeps letter case, so "my settings" is refused here while "My Settings" passes.
  if (name.find("settings") != std::string_view::npos) {
    return std::unexpected("Invalid name \"" + std::string(name) +
                           "\": it contains \"settings\", and such files are not listed");
  }
  return {};
}

std::optional<std::string> read_config_text(const std::filesystem::path& path) {
  auto text = platform::read_text_file(path);
  // A missing file returns nothing without a log entry; any other read failure is logged with a
  // shortened path first.
  if (!text) {
    if (!text.error().missing)
      config_log->warn("Skipped {}: {}",
                       json::debug_excerpt(path.string(), json::path_excerpt_bytes),
                       text.error().message);
    return std::nullopt;
  }
  return std::move(*text);
}

std::expected<void, std::string> check_config_file_size(std::string_view what,
                                                        std::string_view text) {
  // The bound is inclusive: text of exactly max_data_file_size bytes is accepted.
  if (text.size() <= platform::max_data_file_size) return {};
  return std::unexpected("The " + std::string(what) +
                         " would be too large to save: " + std::to_string(text.size()) +
                         " bytes, at most " + std::to_string(platform::max_data_file_size));
}

std::expected<void, std::string> write_settings_pretty(const std::filesystem::path& settings_file,
                                                       const effects::UserSettings& settings) {
  std::string text;
  effects::serialize_user_settings_pretty(text, settings);
  if (auto bounded = check_config_file_size("settings", text); !bounded) return bounded;
  // The size is checked before writing, so an oversized text never replaces the old file.
  if (auto written = platform::replace_file(settings_file, text); !written) {
    return std::unexpected(written.error().message);
  }
  return {};
}

JsonFileContent read_json_file(const std::filesystem::path& config_folder, std::string_view name,
                               std::ostream& out) {
  // The name comes from settings.json, which the page writes: it is checked like any other.
  if (!platform::check_file_name(name)) return NoContent{};
  // Only the exact lower-case name "settings" is read as settings; every other name is parsed as
  // an effect list.
  const bool settings = name == "settings";
  const std::filesystem::path path = config_folder / (std::string(name) + ".json");
  std::error_code error;
  // The error-code form of exists does not throw and answers false when the check itself fails,
  // which takes the missing-file path.
  if (!std::filesystem::exists(path, error)) {
    if (!settings) return NoContent{};
    // A missing settings.json is created with these defaults and then read back like an existing
    // one.
    const effects::UserSettings defaults{"Immersive AC", {0.8F, 0.8F}};
    if (auto written = write_settings_pretty(path, defaults); !written) {
      config_log->error("Failed to write {}: {}",
                        json::debug_excerpt(path.string(), json::path_excerpt_bytes),
                        written.error());
      return NoContent{};
    }
  }
  out << "File Path seeking:" << json::debug_quoted(path.string()) << std::endl;
  const auto text = read_config_text(path);
  if (!text) return NoContent{};
  if (settings) {
    auto read = effects::parse_user_settings(*text);
    // A parse failure is not logged here; the caller sees only NoContent.
    if (!read) return NoContent{};
    return std::move(*read);
  }
  auto read = effects::parse_ui_effect_list(*text);
  if (!read) return NoContent{};
  return std::move(*read);
}

}  // namespace commands
