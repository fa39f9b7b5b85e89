/*
 * Builds the program's data paths under the Documents folder. Each public function joins one name
 * onto the product's data folder or onto the config folder. Any failure, such as an empty product
 * name or a Documents folder that cannot be resolved, passes through unchanged.
 */
#include "app/paths.hpp"

#include "platform/documents.hpp"

namespace app {
namespace {

using PathResult = std::expected<std::filesystem::path, std::string>;

PathResult data_folder(std::string_view product_name) {
  // The empty name is rejected before the Documents folder is queried at all.
  if (product_name.empty()) return std::unexpected(std::string("the product name is empty"));
  auto documents = platform::documents_folder();
  if (!documents) return std::unexpected(documents.error());
  return *documents / product_name;
}

PathResult joined(PathResult folder, std::string_view part) {
  if (!folder) return folder;
  return *folder / part;
}

}  // namespace

PathResult config_path(std::string_view product_name) {
  return joined(data_folder(product_name), "config");
}

PathResult settings_path(std::string_view product_name) {
  return joined(config_path(product_name), "settings.json");
}

PathResult telemetry_path(std::string_view product_name) {
  return joined(data_folder(product_name), "telemetry");
}

PathResult migrated_path(std::string_view product_name) {
  return joined(config_path(product_name), "migrated");
}

}  // namespace app
