#pragma once

// What the preset and settings commands share: the name check, reading files as text, and the
// effect-list and settings files of the config folder.

#include <cstddef>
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

// The whole file as UTF-8 text, or the reason it could not be read. With `limit`, a file longer
// than that many bytes is refused unread.
std::expected<std::string, std::string> read_text_file(
    const std::filesystem::path& path, std::optional<std::size_t> limit = std::nullopt);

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
