#pragma once

// What the preset and settings commands share: the name checks, reading and bounding files, and
// the effect-list and settings files of the config folder.

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "effects/preset.hpp"

namespace commands {

inline constexpr std::string_view kUnableToGetConfigPath = "Unable to get config path";

// A name from the page that becomes "<name>.json" in the config folder: it must be a plain file
// name (platform::check_file_name) and must not name the settings file, in any letter case.
std::expected<void, std::string> check_preset_name(std::string_view name);

// A title a preset or an effect list is saved under: check_preset_name, and without "settings"
// anywhere in it, since the listings leave out every file whose name holds it (stored files rely
// on that) and a preset saved so would never be listed.
std::expected<void, std::string> check_title_to_save(std::string_view name);

// A file of the config folder as UTF-8 text (platform::read_text_file: regular files of at most
// platform::max_data_file_size bytes only). A file that is there but cannot be read is logged
// with the reason; nothing is given for it.
std::optional<std::string> read_config_text(const std::filesystem::path& path);

// The refusal of `text` as the content of a config file when it is larger than the readers of
// the config folder take (platform::max_data_file_size): what is saved must read back.
std::expected<void, std::string> check_config_file_size(std::string_view what,
                                                        std::string_view text);

// What read_json_file found: the settings, an effect list, or nothing usable.
struct NoContent {};
using JsonFileContent =
    std::variant<effects::UserSettings, std::vector<effects::UiEffect>, NoContent>;

// Reads "<name>.json" of the config folder: "settings" as UserSettings (writing the default
// settings first when the file is missing), any other name as a bare effect list. Prints
// "File Path seeking:<quoted path>" to `out` before reading.
JsonFileContent read_json_file(const std::filesystem::path& config_folder, std::string_view name,
                               std::ostream& out);

// Writes the settings as pretty JSON to settings.json.
std::expected<void, std::string> write_settings_pretty(const std::filesystem::path& settings_file,
                                                       const effects::UserSettings& settings);

}  // namespace commands
