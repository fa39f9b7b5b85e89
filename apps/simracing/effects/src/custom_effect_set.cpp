#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "logging/targets.hpp"
#include "platform/file_name.hpp"

namespace effects {
namespace {

// The whole file as UTF-8 text, or the reason it could not be read.
std::expected<std::string, std::string> read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(std::string(std::strerror(errno)));
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return std::unexpected(std::string(std::strerror(errno)));
  std::string text = std::move(content).str();
  if (!platform::is_valid_utf8(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return text;
}

}  // namespace

std::expected<EffectList, std::string> load_custom_effect_set(
    const std::filesystem::path& config_folder, std::string_view name,
    const GainSettingsData& gains, std::uint32_t sample_rate) {
  if (auto checked = platform::check_file_name(name); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  const std::filesystem::path path = config_folder / (std::string(name) + ".json");
  const auto text = read_text(path);
  if (!text) {
    logging::targets::customization->error("{}", text.error());
    return std::unexpected("Unable to read content of " + path.string());
  }
  const auto profile = parse_profile_v2(*text);
  if (!profile) return std::unexpected("Invalid Json: " + json::display(profile.error()));
  return build_effects(profile->effect_sets, effect_factories(), gains, sample_rate);
}

std::optional<std::string> profile_name_of_entry(const FolderListing& entry) {
  if (!entry) return std::nullopt;
  std::string file_name;
  try {
    // On Windows the name is converted from UTF-16, and a name holding an unpaired surrogate
    // cannot be: like a name that is not UTF-8 elsewhere, it names no profile.
    file_name = entry->filename().string();
  } catch (const std::filesystem::filesystem_error&) {
    return std::nullopt;
  }
  if (!platform::is_valid_utf8(file_name) || file_name.find("settings") != std::string::npos) {
    return std::nullopt;
  }
  return entry->stem().string();
}

}  // namespace effects
