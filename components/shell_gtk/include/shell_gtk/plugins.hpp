#pragma once

#include <memory>
#include <string>

#include "analytics/analytics.hpp"
#include "shell/app_handle.hpp"
#include "shell/commands.hpp"
#include "shell_gtk/event_queue.hpp"
#include "updater/updater.hpp"

namespace shell_gtk {

// The plugin calls offered to the page, each as "plugin:<plugin>|<command>" with a JSON object of
// arguments. Only what the front end uses is offered.

// "plugin:event|listen" {event}, "plugin:event|unlisten" {event}: the page has its first handler
// for the event, or no handler any more; events go to the page only while it listens. Null. The
// shell adds these itself.
void add_event_plugin(shell::CommandRegistry& commands, EventQueue& events);

// "plugin:opener|open_url" {url}: http, https and mailto links to the desktop's default handler;
// null, or a rejection for any other link or when no handler starts.
void add_opener_plugin(shell::CommandRegistry& commands);

// "plugin:app|name" {}: the product name, which the window carries as its title.
// "plugin:app|version" {}: the program's version text.
void add_app_plugin(shell::CommandRegistry& commands, std::string name, std::string version);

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

// "plugin:updater|check" {}: the newer release as {version, currentVersion, date, body}, or null
// when there is none; null at once when no update address is configured.
// "plugin:updater|download_and_install" {}: downloads the release the last check found, each step
// as the event "updater://download" ({event: "Started", data: {contentLength}}, {event:
// "Progress", data: {chunkLength}}, {event: "Finished"}), verifies its signature and only then
// replaces the configured target file; null once installed. Both wait on the network on the
// plugin's own worker thread, one call after the other, never on the main thread; a failure is a
// rejection with its text.
// Before any call, that thread removes the update files that downloads of earlier runs left
// beside the target (updater::remove_stale_updates), each removal logged at info and each failure
// at warn.
// The returned owner keeps that thread: hold it while the event loop runs and drop it before
// `app` goes (a call in progress is stopped); later calls are refused.
class UpdaterPlugin;
[[nodiscard]] std::shared_ptr<UpdaterPlugin> add_updater_plugin(shell::CommandRegistry& commands,
                                                                shell::AppHandle& app,
                                                                updater::UpdaterConfig config);

}  // namespace shell_gtk
