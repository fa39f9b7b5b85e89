#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/analytics.hpp"
#include "commands/commands.hpp"
#include "drevane/program.hpp"
#include "drevane/run_events.hpp"
#include "drevane/shared_values.hpp"
#include "logging/log.hpp"
#include "platform/open_folder.hpp"
#include "setup/setup_task.hpp"
#include "shell_gtk/plugins.hpp"

namespace drevane {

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
  auto shell = shell_gtk::Shell::create(shell_config(*options, ""));
  auto& commands = shell->commands();

  // Plugins and shared values, in their order of registration.
  shell_gtk::add_opener_plugin(commands);
  register_shared_values(shell->state());
  // File dialogs are the shell's own (AppHandle::dialogs); the page has no file-system access.
  shell_gtk::add_global_shortcut_plugin(commands, *shell);
  shell_gtk::add_process_plugin(commands, *shell);
  const auto usage = std::make_shared<analytics::LogAnalytics>();
  shell->state().manage<analytics::Analytics>(usage);
  shell_gtk::add_analytics_plugin(commands, usage);
  shell_gtk::add_app_plugin(commands, DREVANE_VERSION);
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

  return shell->run([&](shell::AppHandle&, shell_gtk::RunEvent event) {
    on_run_event(event, *usage, [](std::chrono::milliseconds) {});
  });
}

}  // namespace drevane
