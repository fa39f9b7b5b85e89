#pragma once

#include <expected>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "analytics/analytics.hpp"
#include "effects/preset.hpp"

namespace setup {

// Stores a new preset as "<profileName>.json" (compact JSON) in `config_folder`. Errors: "Title
// should always be unique" when the file exists, else the system's text.
std::expected<void, std::string> save_profile(const std::filesystem::path& config_folder,
                                              const effects::ProfileV2& profile);

// Removes "<name>.json" from `config_folder`. Errors: "Unable to delete the profile" when there is
// no such file, else the system's text.
std::expected<void, std::string> delete_profile(const std::filesystem::path& config_folder,
                                                std::string_view name);

// Moves the preset of older versions, "Competetive AC GT.json", to its new title "Competitive AC
// GT". Every failure is sent as the usage event "rename_competitive" {"info": <text>} and printed
// on `err`; none stops set-up. The old file is removed only once the new one is saved, so a
// preset that cannot be read or saved stays where it is.
void migrate_legacy_preset(const std::filesystem::path& config_folder,
                           analytics::Analytics& analytics, std::ostream& err);

}  // namespace setup
