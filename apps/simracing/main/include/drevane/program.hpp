#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "shell_gtk/shell.hpp"

namespace drevane {

inline constexpr const char* kIdentifier = "com.brannoc.orvik";
inline constexpr const char* kDefaultDevUrl = "http://127.0.0.1:5173";

// What the command line and the environment choose for a run.
struct Options {
  bool automation = false;             // --automation: WebKitWebDriver may drive the window
  std::optional<std::string> dev_url;  // --dev or DREVANE_DEV_URL: the development server
};

// Reads the program's own options (GTK's are already taken out). --dev loads the front end from
// DREVANE_DEV_URL, or kDefaultDevUrl when that is unset; DREVANE_DEV_URL alone does too.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& arguments,
                                                  const char* dev_url_variable);

// The shell's configuration: product name, identifier, version, the window "main" with the
// product name as title, inner size 1360x1285, minimum 800x600, at (20, 20), and the embedded
// front end.
shell_gtk::ShellConfig shell_config(const Options& options, std::string update_server);

// The program: logger, shared values, plugins, set-up hook, commands, window; returns the exit
// code when the window has closed.
int run(int argc, char** argv);

}  // namespace drevane
