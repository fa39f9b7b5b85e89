#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/commands.hpp"

namespace shell_gtk {

// Every call the page may make: the program's commands by their names and the plugins' calls as
// "plugin:<plugin>|<command>". Anything not added here is refused.
class CommandTable final : public shell::CommandRegistry {
 public:
  // Adding a name twice is a bug (std::logic_error).
  void add(std::string name, shell::CommandHandler handler) override;
  bool contains(std::string_view name) const;

  // Runs the call `name` with its arguments, or rejects it: an unknown name is refused with a
  // text naming it and logged; arguments that are not a JSON object are refused. A handler that
  // throws is reported as a panic and its call rejected. The reply is sent at most once. Main
  // thread only.
  void dispatch(std::string_view name, const nlohmann::json& arguments, shell::Reply reply) const;

 private:
  std::map<std::string, shell::CommandHandler, std::less<>> handlers_;
};

}  // namespace shell_gtk
