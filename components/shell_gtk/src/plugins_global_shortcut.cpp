/*
 * Exposes global keyboard shortcuts to the page. Three commands share one GlobalShortcuts, which
 * wraps an X11KeyGrab. is_registered and register parse the shortcut text into an Accelerator
 * first, so a text that doesn't parse is refused before any grab is touched. Lookups go by the
 * parsed accelerator, while the events echo the page's own text.
 */
#include <map>
#include <memory>
#include <string>

#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "plugin_arguments.hpp"
#include "shell_gtk/accelerator.hpp"
#include "shell_gtk/plugins.hpp"
#include "x11_key_grab.hpp"

namespace shell_gtk {
namespace {

// The shortcuts the page registered. Each press and release is the event
// "global-shortcut://event" {shortcut (as the page wrote it), state: "Pressed" or "Released"}.
// Main thread only.
class GlobalShortcuts {
 public:
  explicit GlobalShortcuts(shell::AppHandle& app) : app_(app) {}

  // Lookup goes by the parsed accelerator, so two spellings that parse to the same keys count as
  // one shortcut.
  bool is_registered(const Accelerator& accelerator) const { return grabs_.contains(accelerator); }

  std::expected<void, std::string> add(const std::string& shortcut,
                                       const Accelerator& accelerator) {
    // The page's text is captured by copy, so each event carries exactly what register was given.
    auto added = grabs_.add(accelerator, [this, shortcut](bool pressed) {
      logging::targets::shell_global_shortcut->debug("{} {}", json::debug_excerpt(shortcut),
                                                     pressed ? "pressed" : "released");
      app_.events().emit("global-shortcut://event",
                         {{"shortcut", shortcut}, {"state", pressed ? "Pressed" : "Released"}});
    });
    // Refusals from the grab, such as an already registered shortcut or no X11 display, pass
    // through as text.
    if (!added) return std::unexpected(added.error());
    return {};
  }

  void remove_all() { grabs_.remove_all(); }

 private:
  shell::AppHandle& app_;
  X11KeyGrab grabs_;
};

// Returns both the page's text and its parsed accelerator. A parse failure is answered with an
// excerpt of the text and the parser's reason.
std::expected<std::pair<std::string, Accelerator>, nlohmann::json> shortcut_argument(
    const nlohmann::json& arguments) {
  auto text = text_argument(arguments, "shortcut");
  if (!text) return std::unexpected(text.error());
  auto accelerator = parse_accelerator(*text);
  if (!accelerator) {
    return std::unexpected(nlohmann::json("invalid shortcut " + json::debug_excerpt(*text) + ": " +
                                          accelerator.error()));
  }
  return std::pair{*text, *accelerator};
}

}  // namespace

void add_global_shortcut_plugin(shell::CommandRegistry& commands, shell::AppHandle& app) {
  // Shared by the three handlers, it lives as long as any of them, and so do its grabs.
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
                 // A failed registration is logged as a warning and answered with the same
                 // message.
                 if (auto added = shortcuts->add(shortcut->first, shortcut->second); !added) {
                   logging::targets::shell_global_shortcut->warn(
                       "shortcut {}: {}", json::debug_excerpt(shortcut->first), added.error());
                   return reply(std::unexpected(nlohmann::json(
                       "shortcut " + json::debug_excerpt(shortcut->first) + ": " + added.error())));
                 }
                 reply(nlohmann::json());
               });
  commands.add("plugin:global-shortcut|unregister_all",
               [shortcuts](const nlohmann::json&, shell::Reply reply) {
                 // Releases every grab held, whichever call registered it.
                 shortcuts->remove_all();
                 reply(nlohmann::json());
               });
}

}  // namespace shell_gtk
