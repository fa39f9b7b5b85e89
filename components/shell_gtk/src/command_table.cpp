/*
 * Holds the commands the page may call, by name, and runs one per call. An unknown name or
 * non-object arguments are refused at once. Otherwise the handler gets the arguments and a reply
 * that passes on only its first answer. A handler that throws is reported as a panic and is
 * answered with the exception's message, unless it has already answered.
 */
#include "shell_gtk/command_table.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "concurrency/thread.hpp"
#include "json/quoted.hpp"
#include "logging/targets.hpp"

namespace shell_gtk {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Lets the first answer through and drops any later one.
shell::Reply once(shell::Reply reply) {
  // The flag is shared by every copy of the reply, and exchange is atomic. If two threads answer
  // at the same moment, exactly one of them gets through.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [reply = std::move(reply), answered](shell::CommandResult result) {
    if (!answered->exchange(true)) reply(std::move(result));
  };
}

}  // namespace

void CommandTable::add(std::string name, shell::CommandHandler handler) {
  // try_emplace leaves the existing handler in place, so a name added twice throws instead of
  // replacing it.
  if (!handlers_.try_emplace(name, std::move(handler)).second) {
    throw std::logic_error("command \"" + name + "\" added twice");
  }
}

bool CommandTable::contains(std::string_view name) const { return handlers_.contains(name); }

void CommandTable::dispatch(std::string_view name, const nlohmann::json& arguments,
                            shell::Reply reply) const {
  logging::Target& log = logging::targets::shell_bridge;
  const auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    // Names with the "plugin:" prefix differ only in the wording of the log line and the answer.
    const bool plugin = name.starts_with(kPluginPrefix);
    log->warn("refused {} \"{}\": not offered to the page", plugin ? "plugin call" : "command",
              json::debug_excerpt(name));
    // The name is the page's text, of any length: the answer quotes an excerpt.
    reply(std::unexpected(
        nlohmann::json(std::string(plugin ? "Plugin call not allowed: " : "Unknown command: ") +
                       json::debug_excerpt(name))));
    return;
  }
  if (!arguments.is_object()) {
    log->warn("refused \"{}\": its arguments are not a JSON object", name);
    reply(std::unexpected(
        nlohmann::json("Arguments of " + std::string(name) + " must be a JSON object")));
    return;
  }
  // The handler gets a copy of this guarded reply, so a handler that answered and then threw is
  // not answered a second time by the catch below.
  auto answer = once(std::move(reply));
  try {
    found->second(arguments, answer);
  } catch (const std::exception& error) {
    concurrency::report_panic(
        {"main", "command " + std::string(name) + ": " + error.what(), "", 0, 0});
    answer(std::unexpected(nlohmann::json(std::string("Command failed: ") + error.what())));
  }
}

}  // namespace shell_gtk
