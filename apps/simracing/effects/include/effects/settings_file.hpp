#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "effects/preset.hpp"

namespace effects {

// Reads settings.json at `path` whole and parses it as UserSettings; the error says what failed.
std::expected<UserSettings, std::string> read_user_settings(const std::filesystem::path& path);

}  // namespace effects
