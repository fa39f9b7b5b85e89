/*
 * Reads a user settings file whole, in binary mode, and parses it. Failures to open, read or parse
 * each come back as an error string that names the path.
 */
#include "settings.hpp"

#include <fstream>
#include <iterator>

#include "effects/preset_json.hpp"

namespace effects {

std::expected<UserSettings, std::string> read_user_settings(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot open " + path.string());
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Reaching the end of the file does not set badbit, so this rejects only a stream error during
  // the read.
  if (file.bad()) return std::unexpected("cannot read " + path.string());
  auto settings = parse_user_settings(text);
  if (!settings) return std::unexpected(path.string() + ": " + json::display(settings.error()));
  return *settings;
}

}  // namespace effects
