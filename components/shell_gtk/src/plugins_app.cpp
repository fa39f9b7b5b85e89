/*
 * Registers the commands of several small plugins. Each command is a handler that reads its JSON
 * arguments and answers through its reply once, except restart, which never answers. Rejections
 * are JSON texts, and successes with nothing to return answer JSON null.
 */
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "plugin_arguments.hpp"
#include "shell_gtk/external_link.hpp"
#include "shell_gtk/plugins.hpp"

namespace shell_gtk {

void add_opener_plugin(shell::CommandRegistry& commands) {
  commands.add("plugin:opener|open_url", [](const nlohmann::json& arguments, shell::Reply reply) {
    auto url = text_argument(arguments, "url");
    // A missing or non-text url is answered with the rejection that text_argument built.
    if (!url) return reply(std::unexpected(url.error()));
    // A failure to open is answered with its message as a JSON text.
    if (auto opened = open_external_link(*url); !opened) {
      return reply(std::unexpected(nlohmann::json(opened.error())));
    }
    reply(nlohmann::json());
  });
}

void add_app_plugin(shell::CommandRegistry& commands, std::string name, std::string version) {
  // name and version are moved into the handlers at registration, so every call answers the same
  // value.
  commands.add("plugin:app|name",
               [name = std::move(name)](const nlohmann::json&, shell::Reply reply) {
                 reply(nlohmann::json(name));
               });
  commands.add("plugin:app|version",
               [version = std::move(version)](const nlohmann::json&, shell::Reply reply) {
                 reply(nlohmann::json(version));
               });
}

void add_path_plugin(shell::CommandRegistry& commands, std::string identifier) {
  commands.add("plugin:path|app_config_dir", [identifier = std::move(identifier)](
                                                 const nlohmann::json&, shell::Reply reply) {
    std::filesystem::path base;
    // Only an absolute XDG_CONFIG_HOME is used; an unset, empty or relative one falls back to
    // HOME/.config. For example, HOME=/home/u with no XDG_CONFIG_HOME and identifier
    // org.example.app answers /home/u/.config/org.example.app.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
      base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
      base = std::filesystem::path(home) / ".config";
    } else {
      // With neither variable absolute, there is no base to build on, so the call is refused.
      return reply(std::unexpected(nlohmann::json("no home folder to find the config folder in")));
    }
    reply(nlohmann::json((base / identifier).string()));
  });
}

void add_window_plugin(shell::CommandRegistry& commands, shell::AppHandle& app) {
  commands.add("plugin:window|close", [&app](const nlohmann::json&, shell::Reply reply) {
    // The reply is sent before exit is requested, so the call is answered even if exit ends the
    // app.
    reply(nlohmann::json());
    app.exit();
  });
}

void add_process_plugin(shell::CommandRegistry& commands, shell::AppHandle& app) {
  // The reply is dropped unused: restart leaves the call without an answer.
  commands.add("plugin:process|restart",
               [&app](const nlohmann::json&, shell::Reply) { app.restart(); });
}

void add_analytics_plugin(shell::CommandRegistry& commands,
                          std::shared_ptr<analytics::Analytics> usage) {
  commands.add("plugin:analytics|track_event", [usage = std::move(usage)](
                                                   const nlohmann::json& arguments,
                                                   shell::Reply reply) {
    auto event = text_argument(arguments, "event");
    if (!event) return reply(std::unexpected(event.error()));
    analytics::Analytics::Properties properties;
    // A missing or null props gives no properties. Any other non-object, or any value that isn't
    // text, rejects the whole call before anything is tracked.
    if (const auto props = arguments.find("props"); props != arguments.end() && !props->is_null()) {
      if (!props->is_object()) {
        return reply(std::unexpected(nlohmann::json("\"props\" must be an object of texts")));
      }
      for (const auto& [key, value] : props->items()) {
        if (!value.is_string()) {
          return reply(std::unexpected(nlohmann::json("\"props\" must be an object of texts")));
        }
        // nlohmann::json keeps object keys sorted, so the properties reach track in key order.
        properties.emplace_back(key, value.get<std::string>());
      }
    }
    usage->track(*event, properties);
    reply(nlohmann::json());
  });
}

}  // namespace shell_gtk
