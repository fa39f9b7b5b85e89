#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/paths.hpp"
#include "app/state_registry.hpp"
#include "shell/commands.hpp"
#include "shell/dialog_service.hpp"
#include "shell/event_sink.hpp"

namespace commands {

// Shows a folder's item in the desktop's file manager; the error is the system's text.
using FolderOpener = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

// What the commands use of the running program. Everything referenced must outlive the shell's
// command table; the registry's values are looked up at each call.
struct Environment {
  app::StateRegistry& registry;
  shell::EventSink& events;
  shell::DialogService& dialogs;
  // Diagnostics that are whole lines rather than log records (preset reading, settings echo).
  std::ostream& out;
  std::ostream& err;
  FolderOpener open_folder;
  // The data folder's name under the Documents folder.
  std::string product_name = std::string(app::kProductName);
};

// Adds the 24 UI commands to `table`. Each reads its arguments by key in a fixed order before its
// body runs; the first one missing, of the wrong type, or a shared state not registered yet
// rejects the call with a text naming the command and the key.
void register_commands(shell::CommandRegistry& table, Environment environment);

}  // namespace commands
