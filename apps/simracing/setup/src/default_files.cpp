/*
 * Prepares the files that set-up needs before a seat runs: the data folders, a default settings
 * file and the built-in presets. It also removes temporary files left by saves that were
 * interrupted. Writes go through platform::create_new_file, or through replace_file on a reset, so
 * an existing file is kept unless a reset is asked for. Write failures are logged and passed over;
 * only a path that cannot be resolved or a folder that cannot be made is returned as an error.
 */
#include "default_files.hpp"

#include <cstring>
#include <string_view>
#include <system_error>

#include "effects/default_effect_sets.hpp"
#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "path_exists.hpp"
#include "platform/atomic_file.hpp"

// The process environment, scanned directly by preset_reset_requested.
extern char** environ;

namespace setup {

std::expected<void, std::string> make_data_folders(const DataFolders& folders,
                                                   bool development_run) {
  std::vector<std::filesystem::path> list;
  // Every path is resolved before any folder is created, so a path error leaves the disk
  // untouched.
  if (development_run) {
    auto telemetry = folders.telemetry();
    if (!telemetry) return std::unexpected(telemetry.error());
    list.push_back(std::move(*telemetry));
  }
  auto config = folders.config();
  if (!config) return std::unexpected(config.error());
  list.push_back(std::move(*config));

  logging::Target& log = logging::targets::app_lib_paths;
  for (const auto& folder : list) {
    // Existing folders are skipped, so only folders actually made are logged.
    if (path_exists(folder)) continue;
    log->info("Creating dir: {}", json::debug_excerpt(folder.string(), json::path_excerpt_bytes));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The first folder that cannot be made ends the loop; folders made before it stay.
    if (error) {
      log->error("Failed to create dir: {}, {}",
                 json::debug_excerpt(folder.string(), json::path_excerpt_bytes), error.message());
      return std::unexpected(error.message());
    }
  }
  return {};
}

void remove_stale_temporary_files(const DataFolders& folders) {
  const auto config = folders.config();
  if (!config) return;
  logging::Target& log = logging::targets::app_lib_paths;
  for (const auto& folder : {*config, *config / "migrated"}) {
    // The sweep follows no link in the folder; the folder itself may be reached through one.
    std::error_code error;
    // The folder is canonicalised first, so links in its own path are resolved and the sweep works
    // on the real directory.
    const auto real = std::filesystem::canonical(folder, error);
    if (error) {
      // A folder that is not there is normal on a first start, so only other errors are warned
      // about.
      if (error != std::errc::no_such_file_or_directory) {
        log->warn("Cannot look for files left by saves that did not end in {}: {}",
                  json::debug_excerpt(folder.string(), json::path_excerpt_bytes), error.message());
      }
      continue;
    }
    const auto stale = platform::remove_stale_temporary_files(real);
    for (const auto& file : stale.removed) {
      log->info("removed {}, left by a save that did not end",
                json::debug_excerpt(file.string(), json::path_excerpt_bytes));
    }
    for (const auto& failure : stale.failures) {
      log->warn("{}", json::debug_excerpt(failure, json::path_excerpt_bytes));
    }
  }
}

std::expected<void, std::string> write_default_settings(const DataFolders& folders) {
  const auto path = folders.settings();
  if (!path) return std::unexpected(path.error());
  if (path_exists(*path)) return {};
  std::string text;
  effects::serialize_user_settings_pretty(text, {"INTERNAL:IMMERSIVE", {0.8f, 0.8f}});
  auto written = platform::create_new_file(*path, text);
  // An `exists` failure means the file appeared between the check and the write, which is already
  // the wanted result. Any other failure is logged, and the function still returns success.
  if (!written && !written.error().exists) {
    logging::targets::app_lib->error(
        "{} {}: {}",
        written.error().stage == platform::FileWriteError::Stage::Create
            ? "Failed to create file"
            : "Failed to write to file",
        json::debug_excerpt(path->string(), json::path_excerpt_bytes), written.error().message);
  }
  return {};
}

bool preset_reset_requested() {
  constexpr std::string_view wanted = "BRANNOC_DEBUG_EFFECT_RESET=1";
  // environ may itself be null. The scan stops at its terminating null entry, and only the exact
  // text "=1" counts, so "=01" or "=1 " does not.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string_view(*entry) == wanted) return true;
  }
  return false;
}

std::vector<std::pair<std::string, std::string>> default_presets(std::uint32_t sample_rate) {
  using effects::DefaultSet;
  const std::pair<std::string_view, DefaultSet> table[] = {
      {"Immersive AC GT", DefaultSet::ImmersiveGT},
      {"Competitive AC GT", DefaultSet::CompetetiveGT},
      {"Immersive AC Street Cars", DefaultSet::ImmersiveStreetCar},
  };
  std::vector<std::pair<std::string, std::string>> presets;
  for (const auto& [title, set] : table) {
    auto pair = effects::serialize_profile_v2_pretty(
        effects::create_default_profile(title, set, sample_rate));
    // A profile that cannot be serialised is dropped without a log line.
    if (pair) presets.push_back(std::move(*pair));
  }
  return presets;
}

void write_default_presets(const std::filesystem::path& config_folder,
                           const std::vector<std::pair<std::string, std::string>>& presets,
                           bool reset) {
  for (const auto& [title, text] : presets) {
    const auto path = config_folder / (title + ".json");
    if (!reset && path_exists(path)) continue;
    // On reset the file is overwritten. Otherwise create_new_file never replaces a file made since
    // the check above.
    auto written =
        reset ? platform::replace_file(path, text) : platform::create_new_file(path, text);
    // Only an `exists` failure without a reset stays quiet, since the preset is then already in
    // place.
    if (!written && !(written.error().exists && !reset)) {
      logging::targets::app_lib->error("failed to create file: {}: {}",
                                       json::debug_excerpt(path.string(), json::path_excerpt_bytes),
                                       written.error().message);
    }
  }
}

}  // namespace setup
