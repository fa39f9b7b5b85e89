#pragma once

#include <asio/ip/address_v4.hpp>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gaugelet::f1_24 {

// Where the game keeps its telemetry settings, below the user's Documents folder.
inline constexpr std::string_view settings_relative_path =
    "My Games/F1 24/hardwaresettings/hardware_settings_config.xml";

struct Settings {
  bool enabled = false;
  // The address the listener binds: always 0.0.0.0, every interface, so that a game on another
  // machine (or one pointed at this machine's network address) is heard too.
  asio::ip::address_v4 ip;
  std::uint16_t port = 0;
  std::uint32_t send_rate = 0;
  std::optional<std::string> format;
  std::optional<std::string> access;
  bool operator==(const Settings&) const = default;
};

struct SettingsValidationError {
  enum class Kind { ParseError, MissingField, InvalidFormat };
  Kind kind = Kind::ParseError;
  std::string text;  // the parser's message, or the name of the field
  bool operator==(const SettingsValidationError&) const = default;
};

struct SettingsError {
  enum class Kind { MissingDocumentsFolder, InvalidPath, IoError, ValidationError };
  Kind kind = Kind::IoError;
  std::string io_text;                 // IoError
  SettingsValidationError validation;  // ValidationError
  bool operator==(const SettingsError&) const = default;
};

// The largest settings file read: the game writes a few KiB.
inline constexpr std::size_t max_settings_file_size = 1024 * 1024;

// Reads the settings file below the user's Documents folder: a regular file of at most
// max_settings_file_size bytes, opened without waiting on it; anything else is an IoError.
std::expected<Settings, SettingsError> read_f1_24_settings();
std::expected<Settings, SettingsError> read_f1_24_settings_file(const std::filesystem::path& file);
// The first <udp> element of the document, in document order.
std::expected<Settings, SettingsValidationError> parse_f1_24_settings(std::string_view xml);

std::string debug_text(const Settings& settings);
std::string debug_text(const SettingsValidationError& error);
// "Missing documents Folder", "Invalid Path", "IoError <text>", "ValidationError <debug form>".
std::string display_text(const SettingsError& error);

}  // namespace gaugelet::f1_24
