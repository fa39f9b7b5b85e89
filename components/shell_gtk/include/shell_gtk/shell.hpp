#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_handle.hpp"
#include "shell/commands.hpp"
#include "shell_gtk/assets.hpp"

namespace shell_gtk {

struct WindowConfig {
  std::string label = "main";
  std::string title;
  int width = 800;  // inner size
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  int x = 0;
  int y = 0;
};

struct ShellConfig {
  std::string product_name;
  std::string identifier;  // application id
  std::string version;
  WindowConfig window;
  AssetTable assets;  // the embedded front end
  // Where the page comes from in a development run (http://127.0.0.1:5173); the embedded front
  // end otherwise.
  std::optional<std::string> dev_url;
  // Base address of the update server the page may fetch from; empty when none is configured.
  std::string update_server;
  // Lets WebKitWebDriver drive the web view (the --automation flag).
  bool automation = false;
};

enum class RunEvent { Ready, Exit };

// Initialises GTK, which takes its own options out of argc/argv. False when no display can be
// opened.
bool init_gtk(int& argc, char**& argv);

// The program's window: GTK 3 with a WebKitGTK view showing the front end, the command bridge,
// events to the page, file dialogs. One per process, made and run on the main thread. From its
// creation, SIGINT, SIGTERM and SIGHUP end the run as exit() does.
class Shell : public shell::AppHandle {
 public:
  using SetupHook = std::function<void(shell::AppHandle&)>;
  using RunEventHandler = std::function<void(shell::AppHandle&, RunEvent)>;

  // The one shell of the process; GTK must be initialised (init_gtk).
  static std::unique_ptr<Shell> create(ShellConfig config);

  // The calls the page may make; plugins and the program's commands are added here before run.
  virtual shell::CommandRegistry& commands() = 0;
  // Called once on the main thread when the app starts, before the event loop runs.
  virtual void set_setup_hook(SetupHook hook) = 0;
  // Opens the window and runs the event loop until the window closes or exit() is called; the
  // handler gets Ready once the loop runs and Exit after it ended. Returns the process's exit code
  // (a restart asked for meanwhile happens after Exit and does not return).
  virtual int run(RunEventHandler handler) = 0;
};

}  // namespace shell_gtk
