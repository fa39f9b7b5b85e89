/*
 * Loads user settings through the platform text reader, then parses them. The tests expect an
 * oversized file or a FIFO to fail here, with the reader's reason at the end of the error after
 * the path.
 */
#include "effects/settings_file.hpp"

#include "effects/preset_json.hpp"
#include "platform/read_file.hpp"

namespace effects {

std::expected<UserSettings, std::string> read_user_settings(const std::filesystem::path& path) {
  const auto text = platform::read_text_file(path);
  if (!text) return std::unexpected("cannot read " + path.string() + ": " + text.error().message);
  auto settings = parse_user_settings(*text);
  if (!settings) return std::unexpected(path.string() + ": " + json::display(settings.error()));
  return *settings;
}

}  // namespace effects
