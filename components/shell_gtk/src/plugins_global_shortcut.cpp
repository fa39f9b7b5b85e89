#include <keybinder.h>

#include <map>
#include <memory>
#include <string>

#include "logging/log.hpp"
#include "plugin_arguments.hpp"
#include "shell_gtk/accelerator.hpp"
#include "shell_gtk/plugins.hpp"

namespace shell_gtk {
namespace {

// The shortcuts the page registered, by their GTK accelerator text. Keybinder reports presses
// only, so every event carries the state "Pressed". Main thread only.
class GlobalShortcuts {
 public:
  explicit GlobalShortcuts(shell::AppHandle& app) : app_(app) { keybinder_init(); }

  bool is_registered(const Accelerator& accelerator) const {
    return bound_.contains(gtk_accelerator(accelerator));
  }

  std::expected<void, std::string> add(const std::string& shortcut,
                                       const Accelerator& accelerator) {
    const std::string keys = gtk_accelerator(accelerator);
    if (bound_.contains(keys)) return std::unexpected("shortcut " + shortcut + " is in use");
    auto binding = std::make_unique<Binding>(Binding{this, shortcut});
    if (!keybinder_bind(keys.c_str(), on_pressed, binding.get())) {
      return std::unexpected("shortcut " + shortcut + " could not be grabbed");
    }
    bound_.emplace(keys, std::move(binding));
    return {};
  }

  void remove_all() {
    for (const auto& [keys, binding] : bound_) keybinder_unbind_all(keys.c_str());
    bound_.clear();
  }

 private:
  struct Binding {
    GlobalShortcuts* owner;
    std::string shortcut;  // as the page wrote it
  };

  static void on_pressed(const char*, void* data) {
    const auto* binding = static_cast<const Binding*>(data);
    binding->owner->app_.events().emit("global-shortcut://event",
                                       {{"shortcut", binding->shortcut}, {"state", "Pressed"}});
  }

  shell::AppHandle& app_;
  std::map<std::string, std::unique_ptr<Binding>> bound_;
};

std::expected<std::pair<std::string, Accelerator>, nlohmann::json> shortcut_argument(
    const nlohmann::json& arguments) {
  auto text = text_argument(arguments, "shortcut");
  if (!text) return std::unexpected(text.error());
  auto accelerator = parse_accelerator(*text);
  if (!accelerator) {
    return std::unexpected(
        nlohmann::json("invalid shortcut " + *text + ": " + accelerator.error()));
  }
  return std::pair{*text, *accelerator};
}

}  // namespace

void add_global_shortcut_plugin(shell::CommandRegistry& commands, shell::AppHandle& app) {
  auto shortcuts = std::make_shared<GlobalShortcuts>(app);
  commands.add("plugin:global-shortcut|is_registered",
               [shortcuts](const nlohmann::json& arguments, shell::Reply reply) {
                 auto shortcut = shortcut_argument(arguments);
                 if (!shortcut) return reply(std::unexpected(shortcut.error()));
                 reply(nlohmann::json(shortcuts->is_registered(shortcut->second)));
               });
  commands.add("plugin:global-shortcut|register",
               [shortcuts](const nlohmann::json& arguments, shell::Reply reply) {
                 auto shortcut = shortcut_argument(arguments);
                 if (!shortcut) return reply(std::unexpected(shortcut.error()));
                 if (auto added = shortcuts->add(shortcut->first, shortcut->second); !added) {
                   logging::get("shell::global_shortcut")->warn("{}", added.error());
                   return reply(std::unexpected(nlohmann::json(added.error())));
                 }
                 reply(nlohmann::json());
               });
  commands.add("plugin:global-shortcut|unregister_all",
               [shortcuts](const nlohmann::json&, shell::Reply reply) {
                 shortcuts->remove_all();
                 reply(nlohmann::json());
               });
}

}  // namespace shell_gtk
