#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/commands.hpp"

namespace shell_gtk {

// The text argument `key` of a plugin call, or the rejection to answer.
inline std::expected<std::string, nlohmann::json> text_argument(const nlohmann::json& arguments,
                                                                std::string_view key) {
  const auto found = arguments.find(key);
  if (found == arguments.end() || !found->is_string()) {
    return std::unexpected(nlohmann::json("missing text argument \"" + std::string(key) + "\""));
  }
  return found->get<std::string>();
}

}  // namespace shell_gtk
