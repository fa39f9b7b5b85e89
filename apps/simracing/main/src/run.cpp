#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paths.hpp"
#include "commands/commands.hpp"
#include "drevane/program.hpp"
#include "drevane/run_events.hpp"
#include "drevane/shared_values.hpp"
#include "logging/targets.hpp"
#include "net/settings.hpp"
#include "platform/open_folder.hpp"
#include "setup/setup_task.hpp"
#include "shell_gtk/bridge_protocol.hpp"
#include "shell_gtk/plugins.hpp"
#include "updater/install.hpp"

namespace drevane {
namespace {

// Updates replace the file this process runs from.
updater::UpdaterConfig update_config(const net::Settings& settings) {
  auto program = updater::running_program();
  if (!program) {
    logging::targets::app_lib->warn("updates cannot be installed: {}", program.error());
  }
  return {.manifest_url = settings.update_url,
          .public_key = settings.update_pubkey,
          .current_version = DREVANE_VERSION,
          .target = program.value_or(std::filesystem::path())};
}

}  // namespace

int run(int argc, char** argv) {
  logging::init_from_environment();
  if (!shell_gtk::init_gtk(argc, argv)) {
    std::fprintf(stderr, "drevane: cannot open a display (is DISPLAY set?)\n");
    return 1;
  }
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc),
                                     std::getenv("DREVANE_DEV_URL"));
  if (!options) {
    std::fprintf(stderr, "drevane: %s\nusage: drevane [--automation] [--dev]\n",
                 options.error().c_str());
    return 2;
  }
  const auto settings = net::read_settings();
  // The page may fetch from the update server: the start-up notice and the release notes.
  auto shell =
      shell_gtk::Shell::create(shell_config(*options, shell_gtk::origin_of(settings.update_url)));
  auto& commands = shell->commands();

  // Plugins and shared values, in their order of registration.
  shell_gtk::add_opener_plugin(commands);
  register_shared_values(shell->state());
  // File dialogs are the shell's own (AppHandle::dialogs); the page has no file-system access.
  shell_gtk::add_global_shortcut_plugin(commands, *shell);
  // Stopped before the shell goes: a download in progress ends with it.
  const auto updates = shell_gtk::add_updater_plugin(commands, *shell, update_config(settings));
  shell_gtk::add_process_plugin(commands, *shell);
  // One usage-event client for the whole run: run events, panics, the set-up task and the
  // effects thread (both look it up in the shared values) and the page.
  const auto usage = start_usage_events(settings);
  shell->state().manage<analytics::Analytics>(usage);
  shell_gtk::add_analytics_plugin(commands, usage);
  shell_gtk::add_app_plugin(commands, std::string(app::kProductName), DREVANE_VERSION);
  shell_gtk::add_path_plugin(commands, kIdentifier);
  shell_gtk::add_window_plugin(commands, *shell);

  // The set-up hook: starts the set-up task and the car-state emitter.
  std::optional<setup::BackgroundTasks> tasks;  // stopped and joined before the shell goes
  shell->set_setup_hook([&](shell::AppHandle& app) {
    tasks.emplace(setup::setup_hook(std::make_shared<const setup::SetupContext>(
        setup::program_context(app, options->dev_url.has_value()))));
  });
  // The command dispatcher: the program's UI commands join the bridge's table here. A command not
  // added is refused as unknown.
  ::commands::register_commands(commands, {shell->state(), shell->events(), shell->dialogs(),
                                           std::cout, std::cerr, platform::open_folder});

  return shell->run(
      [&](shell::AppHandle&, shell_gtk::RunEvent event) { on_run_event(event, *usage); });
}

}  // namespace drevane
