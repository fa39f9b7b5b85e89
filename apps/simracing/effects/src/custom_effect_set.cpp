#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "platform/file_name.hpp"
#include "platform/read_file.hpp"

namespace effects {

std::expected<EffectList, std::string> load_custom_effect_set(
    const std::filesystem::path& config_folder, std::string_view name,
    const GainSettingsData& gains, std::uint32_t sample_rate) {
  if (auto checked = platform::check_file_name(name); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  const std::filesystem::path path = config_folder / (std::string(name) + ".json");
  const auto text = platform::read_text_file(path);
  if (!text) {
    logging::targets::customization->error("{}", text.error().message);
    return std::unexpected("Unable to read content of " + path.string());
  }
  const auto profile = parse_profile_v2(*text);
  if (!profile) return std::unexpected("Invalid Json: " + json::error_excerpt(profile.error()));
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
