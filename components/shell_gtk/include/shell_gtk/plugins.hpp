#pragma once

#include <memory>
#include <string>

#include "analytics/analytics.hpp"
#include "shell/app_handle.hpp"
#include "shell/commands.hpp"

namespace shell_gtk {

// The plugin calls offered to the page, each as "plugin:<plugin>|<command>" with a JSON object of
// arguments. Only what the front end uses is offered.

// "plugin:opener|open_url" {url}: http, https and mailto links to the desktop's default handler;
// null, or a rejection for any other link or when no handler starts.
void add_opener_plugin(shell::CommandRegistry& commands);

// "plugin:app|version" {}: the program's version text.
void add_app_plugin(shell::CommandRegistry& commands, std::string version);

// "plugin:path|app_config_dir" {}: the app's configuration folder, <XDG config home>/<identifier>
// ($XDG_CONFIG_HOME, else $HOME/.config), as absolute path text. Nothing is created.
void add_path_plugin(shell::CommandRegistry& commands, std::string identifier);

// "plugin:window|close" {}: null, then the window closes and the program ends.
void add_window_plugin(shell::CommandRegistry& commands, shell::AppHandle& app);

// "plugin:process|restart" {}: never answers; the program starts again.
void add_process_plugin(shell::CommandRegistry& commands, shell::AppHandle& app);

// "plugin:global-shortcut|is_registered" {shortcut} -> bool, "|register" {shortcut} -> null,
// "|unregister_all" {} -> null. Every press and release of a registered shortcut, anywhere on the
// X11 display, is the event "global-shortcut://event" {shortcut, state: "Pressed" or "Released"}.
void add_global_shortcut_plugin(shell::CommandRegistry& commands, shell::AppHandle& app);

// "plugin:analytics|track_event" {event, props?: {text: text}}: records the usage event; null.
void add_analytics_plugin(shell::CommandRegistry& commands,
                          std::shared_ptr<analytics::Analytics> usage);

}  // namespace shell_gtk
