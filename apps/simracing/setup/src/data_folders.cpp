#include "app/paths.hpp"
#include "setup/setup_context.hpp"

namespace setup {

DataFolders DataFolders::of_product() {
  return {[] { return app::config_path(); }, [] { return app::settings_path(); },
          [] { return app::telemetry_path(); }};
}

}  // namespace setup
