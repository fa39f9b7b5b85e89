#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "setup/setup_context.hpp"

namespace setup {

// The data folders that set-up makes: the recordings folder first in a development run, then
// the config folder. A missing one is made with its parents. The error is the path's or the
// system's text.
std::expected<void, std::string> make_data_folders(const DataFolders& folders,
                                                   bool development_run);

// Removes the temporary files that saves of earlier runs left in the config folder and its
// "migrated" folder when they were killed (platform::remove_stale_temporary_files), logging each
// file removed and each failure. A folder that is not there is passed over.
void remove_stale_temporary_files(const DataFolders& folders);

// Writes settings.json with the default settings (INTERNAL:IMMERSIVE, gains 80 and 80) when it
// does not exist; an existing file is neither read nor changed. A file that cannot be written
// (a full disk) is logged with the system's reason and left to the next start: the program runs
// on without it. The error is the path's text.
std::expected<void, std::string> write_default_settings(const DataFolders& folders);

// Whether BRANNOC_DEBUG_EFFECT_RESET is set to exactly "1" (any entry of the environment).
bool preset_reset_requested();

// The built-in presets as (title, pretty JSON text): "Immersive AC GT", "Competitive AC GT",
// "Immersive AC Street Cars" for `sample_rate`. A preset whose text cannot be made is left out.
std::vector<std::pair<std::string, std::string>> default_presets(std::uint32_t sample_rate);

// Writes each preset to "<title>.json" in `config_folder`: only the missing ones, or all of them
// on `reset`. A preset that cannot be written (a full disk) is logged with the system's reason
// and left to the next start; the others are written all the same, and set-up goes on.
void write_default_presets(const std::filesystem::path& config_folder,
                           const std::vector<std::pair<std::string, std::string>>& presets,
                           bool reset);

}  // namespace setup
