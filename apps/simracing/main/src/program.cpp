/*
 * Turns the command-line arguments and the development-server variable into Options, and builds
 * the shell configuration from those Options and the update server's origin.
 */
#include "drevane/program.hpp"

#include "app/paths.hpp"
#include "drevane/front_end.hpp"

namespace drevane {

std::expected<Options, std::string> parse_options(const std::vector<std::string>& arguments,
                                                  const char* dev_url_variable) {
  Options options;
  // A non-empty variable turns development mode on by itself, while an empty string counts as
  // unset.
  bool dev = dev_url_variable != nullptr && *dev_url_variable != '\0';
  for (const auto& argument : arguments) {
    if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--dev") {
      dev = true;
    } else {
      // Parsing stops at the first argument it does not know; known flags may repeat and may come
      // in any order.
      return std::unexpected("unknown option " + argument);
    }
  }
  if (dev) {
    // The variable's value wins whenever it is non-empty; for example, --dev with a null variable
    // gives kDefaultDevUrl.
    options.dev_url = dev_url_variable != nullptr && *dev_url_variable != '\0'
                          ? std::string(dev_url_variable)
                          : std::string(kDefaultDevUrl);
  }
  return options;
}

shell_gtk::ShellConfig shell_config(const Options& options, std::string update_server) {
  shell_gtk::ShellConfig config;
  config.product_name = std::string(app::kProductName);
  config.identifier = kIdentifier;
  config.version = DREVANE_VERSION;
  config.window = {.label = "main",
                   .title = std::string(app::kProductName),
                   .width = 1360,
                   .height = 1285,
                   .min_width = 800,
                   .min_height = 600,
                   .x = 20,
                   .y = 20};
  // Embedded assets and dev_url are both set, whichever of them the shell ends up loading.
  config.assets = front_end_assets();
  config.dev_url = options.dev_url;
  config.update_server = std::move(update_server);
  config.automation = options.automation;
  return config;
}

}  // namespace drevane
