/*
 * Saves and deletes preset files in the config folder, and uses both to move the preset stored
 * under the old title to its new title. migrate_legacy_preset reads and parses the old file, saves
 * it under the new title through save_profile, and only after that removes the old file through
 * delete_profile. Each failure is reported to analytics and `err` and ends the migration at that
 * step.
 */
#include "legacy_preset.hpp"

#include <ostream>
#include <system_error>

#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "path_exists.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file_name.hpp"
#include "platform/read_file.hpp"

namespace setup {
namespace {

constexpr std::string_view kLegacyTitle = "Competetive AC GT";
constexpr std::string_view kNewTitle = "Competitive AC GT";

std::filesystem::path preset_path(const std::filesystem::path& folder, std::string_view name) {
  return folder / (std::string(name) + ".json");
}

// std::endl flushes `err`, so each report appears at once, alongside the tracked event.
void report(analytics::Analytics& analytics, std::ostream& err, const std::string& info) {
  analytics.track("rename_competitive", {{"info", info}});
  err << info << std::endl;
}

}  // namespace

std::expected<void, std::string> save_profile(const std::filesystem::path& config_folder,
                                              const effects::ProfileV2& profile) {
  // The profile name becomes a file name, so it is checked before any path is built from it.
  if (auto checked = platform::check_file_name(profile.profile_name); !checked) {
    return std::unexpected(checked.error());
  }
  const auto path = preset_path(config_folder, profile.profile_name);
  // This early check avoids serialising. create_new_file below reports a file made in the meantime
  // with the same message.
  if (path_exists(path)) return std::unexpected(std::string("Title should always be unique"));
  std::string text;
  if (auto serialized = effects::serialize_profile_v2(text, profile); !serialized) {
    return std::unexpected(serialized.error().message);
  }
  auto written = platform::create_new_file(path, text);
  if (!written) {
    return std::unexpected(written.error().exists ? std::string("Title should always be unique")
                                                  : written.error().message);
  }
  return {};
}

std::expected<void, std::string> delete_profile(const std::filesystem::path& config_folder,
                                                std::string_view name) {
  const auto path = preset_path(config_folder, name);
  // std::filesystem::remove only returns false for a missing path, without setting an error, so
  // absence is tested first to give its own message.
  if (!path_exists(path)) return std::unexpected(std::string("Unable to delete the profile"));
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) return std::unexpected(error.message());
  return {};
}

void migrate_legacy_preset(const std::filesystem::path& config_folder,
                           analytics::Analytics& analytics, std::ostream& err) {
  const auto legacy = preset_path(config_folder, kLegacyTitle);
  if (!path_exists(legacy)) return;

  auto text = platform::read_text_file(legacy);
  if (!text) {
    // A read failure is reported under the same "Failed to parse JSON" text as a parse failure.
    report(analytics, err, "Failed to parse JSON from file: " + text.error().message);
    return;
  }
  auto profile = effects::parse_profile_v2(*text);
  if (!profile) {
    report(analytics, err,
           "Failed to parse JSON from file: " + json::error_excerpt(profile.error()));
    return;
  }
  // Only the title changes; the rest of the profile is saved as it was parsed.
  profile->profile_name = kNewTitle;
  if (auto saved = save_profile(config_folder, *profile); !saved) {
    report(analytics, err, "Failed to save rename profile: " + saved.error());
    return;
  }
  if (auto deleted = delete_profile(config_folder, kLegacyTitle); !deleted) {
    report(analytics, err, "Failed to delete old profile: " + deleted.error());
  }
}

}  // namespace setup
