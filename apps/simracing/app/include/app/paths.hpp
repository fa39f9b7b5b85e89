#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// The product name the data folder is named after.
inline constexpr std::string_view kProductName = "Orvikon TESSARA Quellix";

// <Documents>/<product>/config, its settings.json, <Documents>/<product>/telemetry and
// config/migrated. They create and read nothing; they fail when the product name is empty or the
// Documents folder cannot be resolved.
std::expected<std::filesystem::path, std::string> config_path(
    std::string_view product_name = kProductName);
std::expected<std::filesystem::path, std::string> settings_path(
    std::string_view product_name = kProductName);
std::expected<std::filesystem::path, std::string> telemetry_path(
    std::string_view product_name = kProductName);
std::expected<std::filesystem::path, std::string> migrated_path(
    std::string_view product_name = kProductName);

}  // namespace app
