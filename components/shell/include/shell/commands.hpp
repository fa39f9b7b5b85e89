#pragma once

#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

// A command's answer: the success value's JSON form (null when it has none), or the rejection's
// value (a JSON string with the error text, or null). Objects keep their keys in the order they
// were built, so that the page reads each record in its own key order, as the files hold it.
using CommandResult = std::expected<nlohmann::ordered_json, nlohmann::ordered_json>;

// Sends the answer to the page. Called exactly once, from any thread, possibly after the command
// body has returned (an answer that waits for a dialog).
using Reply = std::function<void(CommandResult)>;

// A command body, run on the main thread with the page's JSON object of arguments.
using CommandHandler = std::function<void(const nlohmann::json& arguments, Reply reply)>;

// The commands the page may invoke, by name. Adding a name twice replaces nothing and is a bug.
class CommandRegistry {
 public:
  virtual ~CommandRegistry() = default;
  virtual void add(std::string name, CommandHandler handler) = 0;
};

}  // namespace shell
