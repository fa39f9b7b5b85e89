#pragma once

// The dispatcher's half of a command: its arguments are read in the order given, JSON keys from
// the page's object and shared states from the registry, and the first that cannot be had
// rejects the call before the body runs.

#include <cstddef>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/state_registry.hpp"
#include "effects/preset.hpp"
#include "shell/commands.hpp"

namespace commands {

// A JSON argument read as T under `key`.
template <typename T>
struct Key {
  using Value = T;
  std::string_view key;
};

// A shared state looked up by its type T; `key` names it in the rejection when it is missing.
template <typename T>
struct State {
  using Value = std::shared_ptr<T>;
  std::string_view key;
};

// Readers of the argument types; the error is the JSON reader's text.
std::expected<std::string, std::string> read_argument(const nlohmann::json& value,
                                                      const std::string*);
std::expected<effects::ProfileV2, std::string> read_argument(const nlohmann::json& value,
                                                             const effects::ProfileV2*);
std::expected<std::vector<effects::UiEffect>, std::string> read_argument(
    const nlohmann::json& value, const std::vector<effects::UiEffect>*);
std::expected<effects::GainSettingsData, std::string> read_argument(
    const nlohmann::json& value, const effects::GainSettingsData*);
std::expected<effects::UserSettings, std::string> read_argument(const nlohmann::json& value,
                                                                const effects::UserSettings*);

// The rejection texts of the dispatcher.
std::string missing_key_text(std::string_view command, std::string_view key);
std::string wrong_type_text(std::string_view command, std::string_view key,
                            std::string_view reader_error);
std::string missing_state_text(std::string_view command, std::string_view key);

struct Invocation {
  std::string_view command;
  const nlohmann::json& arguments;
  const app::StateRegistry& registry;
};

template <typename T>
std::expected<T, std::string> take(const Invocation& call, const Key<T>& spec) {
  if (!call.arguments.is_object() || !call.arguments.contains(spec.key)) {
    return std::unexpected(missing_key_text(call.command, spec.key));
  }
  auto value = read_argument(call.arguments.at(spec.key), static_cast<const T*>(nullptr));
  if (!value) return std::unexpected(wrong_type_text(call.command, spec.key, value.error()));
  return std::move(*value);
}

template <typename T>
std::expected<std::shared_ptr<T>, std::string> take(const Invocation& call, const State<T>& spec) {
  auto state = call.registry.state<T>();
  if (!state) return std::unexpected(missing_state_text(call.command, spec.key));
  return state;
}

// A command handler that reads `specs` in order and then calls `body` with their values: as
// body(values...) returning the shell::CommandResult, or, for an answer that comes later, as
// body(values..., reply).
template <typename Body, typename... Specs>
shell::CommandHandler dispatch(std::string_view command, const app::StateRegistry& registry,
                               Body body, Specs... specs) {
  return [command, &registry, body = std::move(body), specs = std::make_tuple(specs...)](
             const nlohmann::json& arguments, shell::Reply reply) {
    const Invocation call{command, arguments, registry};
    std::tuple<std::optional<typename Specs::Value>...> values;
    std::optional<std::string> refused;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (
          [&] {
            if (refused) return;
            auto value = take(call, std::get<I>(specs));
            if (value) {
              std::get<I>(values) = std::move(*value);
            } else {
              refused = std::move(value.error());
            }
          }(),
          ...);
    }
    (std::index_sequence_for<Specs...>{});
    if (refused) {
      reply(std::unexpected(nlohmann::json(*refused)));
      return;
    }
    std::apply(
        [&](auto&... value) {
          if constexpr (std::is_invocable_v<const Body&, typename Specs::Value..., shell::Reply>) {
            body(std::move(*value)..., std::move(reply));
          } else {
            reply(body(std::move(*value)...));
          }
        },
        values);
  };
}

}  // namespace commands
