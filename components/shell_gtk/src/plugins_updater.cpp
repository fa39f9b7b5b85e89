#include <filesystem>
#include <memory>
#include <utility>

#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "plugin_worker.hpp"
#include "shell_gtk/plugins.hpp"
#include "updater/install.hpp"
#include "updater/json.hpp"

namespace shell_gtk {

// The updater and the thread its calls run on. The worker goes first (it is declared last), so
// that no job is left using the updater.
class UpdaterPlugin {
 public:
  // An empty manifest URL marks the updater as not configured.
  UpdaterPlugin(shell::AppHandle& app, updater::UpdaterConfig config)
      : configured_(!config.manifest_url.empty()), app_(app), updater_(std::move(config)) {}

  void check(shell::Reply reply) {
    // Without a manifest URL, a check answers null at once, without using the worker.
    if (!configured_) return reply(nlohmann::json());
    worker_.post([this, reply = std::move(reply)](std::stop_token stop) {
      const auto found = updater_.check(std::move(stop));
      if (!found) return refuse(reply, found.error());
      // A found update is answered as its JSON, and no update as JSON null.
      reply(*found ? updater::to_json(**found) : nlohmann::ordered_json());
    });
  }

  // Removes, on the worker, what downloads of earlier runs left beside `target`.
  void remove_stale_updates(std::filesystem::path target) {
    // An empty target leaves nothing to look beside, so no job is queued.
    if (target.empty()) return;
    worker_.post([target = std::move(target)](std::stop_token) {
      const auto stale = updater::remove_stale_updates(target);
      for (const auto& file : stale.removed) {
        logging::targets::shell_updater->info(
            "removed {}, left by a download that did not end",
            json::debug_excerpt(file.string(), json::path_excerpt_bytes));
      }
      for (const auto& failure : stale.failures) {
        logging::targets::shell_updater->warn(
            "{}", json::debug_excerpt(failure, json::path_excerpt_bytes));
      }
    });
  }

  void download_and_install(shell::Reply reply) {
    worker_.post([this, reply = std::move(reply)](std::stop_token stop) {
      // Each download event is serialized and emitted as text from the worker thread.
      const auto progress = [this](const updater::DownloadEvent& event) {
        app_.events().emit_text("updater://download", updater::to_json(event).dump());
      };
      const auto installed = updater_.download_and_install(progress, std::move(stop));
      // Install failures are logged and refused, like check failures.
      if (!installed) return refuse(reply, installed.error());
      logging::targets::shell_updater->info("update installed; it runs from the next start");
      reply(nlohmann::json());
    });
  }

 private:
  static void refuse(const shell::Reply& reply, const std::string& error) {
    logging::targets::shell_updater->warn("{}", error);
    reply(std::unexpected(nlohmann::json(error)));
  }

  const bool configured_;
  shell::AppHandle& app_;
  updater::Updater updater_;
  PluginWorker worker_{"updater"};
};

std::shared_ptr<UpdaterPlugin> add_updater_plugin(shell::CommandRegistry& commands,
                                                  shell::AppHandle& app,
                                                  updater::UpdaterConfig config) {
  // The target is copied out before config is moved into the plugin.
  auto target = config.target;
  auto plugin = std::make_shared<UpdaterPlugin>(app, std::move(config));
  plugin->remove_stale_updates(std::move(target));
  // call turns a member into a handler that locks the weak pointer on every call, so the plugin
  // lives only as long as the returned shared pointer.
  const auto call = [weak = std::weak_ptr(plugin)](void (UpdaterPlugin::*method)(shell::Reply)) {
    return [weak, method](const nlohmann::json&, shell::Reply reply) {
      const auto plugin = weak.lock();
      if (!plugin) return reply(std::unexpected(nlohmann::json("the updater has stopped")));
      ((*plugin).*method)(std::move(reply));
    };
  };
  commands.add("plugin:updater|check", call(&UpdaterPlugin::check));
  commands.add("plugin:updater|download_and_install", call(&UpdaterPlugin::download_and_install));
  return plugin;
}

}  // namespace shell_gtk
