#include "config_files.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <ostream>
#include <system_error>

#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file_name.hpp"

namespace commands {
namespace {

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

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path,
                                                       std::optional<std::size_t> limit) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(std::generic_category().message(errno));
  std::string text;
  char buffer[16384];
  while (file) {
    file.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (limit && text.size() > *limit) {
      return std::unexpected("the file is larger than " + std::to_string(*limit) + " bytes");
    }
  }
  if (file.bad()) return std::unexpected(std::generic_category().message(errno));
  if (!platform::is_valid_utf8(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

std::expected<void, std::string> write_settings_pretty(const std::filesystem::path& settings_file,
                                                       const effects::UserSettings& settings) {
  std::string text;
  effects::serialize_user_settings_pretty(text, settings);
  if (auto written = platform::replace_file(settings_file, text); !written) {
    return std::unexpected(written.error().message);
  }
  return {};
}

JsonFileContent read_json_file(const std::filesystem::path& config_folder, std::string_view name,
                               std::ostream& out) {
  // The name comes from settings.json, which the page writes: it is checked like any other.
  if (!platform::check_file_name(name)) return NoContent{};
  const bool settings = name == "settings";
  const std::filesystem::path path = config_folder / (std::string(name) + ".json");
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (!settings) return NoContent{};
    const effects::UserSettings defaults{"Immersive AC", {0.8F, 0.8F}};
    if (!write_settings_pretty(path, defaults)) return NoContent{};
  }
  out << "File Path seeking:" << json::debug_quoted(path.string()) << std::endl;
  const auto text = read_text_file(path);
  if (!text) return NoContent{};
  if (settings) {
    auto read = effects::parse_user_settings(*text);
    if (!read) return NoContent{};
    return std::move(*read);
  }
  auto read = effects::parse_ui_effect_list(*text);
  if (!read) return NoContent{};
  return std::move(*read);
}

}  // namespace commands
