/*
 * Reads one JSON argument of a UI command as the type the dispatcher asks for, and builds the
 * dispatcher's rejection texts. Each read_argument overload is picked by a null pointer of the
 * wanted type. It copies the value into an ordered_json for the matching json or effects reader,
 * and as_text_error turns that reader's ReadError into display text.
 */
#include "dispatch.hpp"
#include "effects/preset_json.hpp"
#include "json/generic.hpp"

namespace commands {
namespace {

// Keeps a read value as it is and replaces only a failure, by json::display of its ReadError.
template <typename T>
std::expected<T, std::string> as_text_error(std::expected<T, json::ReadError> read) {
  if (!read) return std::unexpected(json::display(read.error()));
  return std::move(*read);
}

}  // namespace

// The unnamed pointer only picks the overload at compile time and is never read.
std::expected<std::string, std::string> read_argument(const nlohmann::json& value,
                                                      const std::string*) {
  return as_text_error(json::read_generic<std::string>(nlohmann::ordered_json(value)));
}

std::expected<effects::ProfileV2, std::string> read_argument(const nlohmann::json& value,
                                                             const effects::ProfileV2*) {
  return as_text_error(effects::profile_v2_from_value(nlohmann::ordered_json(value)));
}

std::expected<std::vector<effects::UiEffect>, std::string> read_argument(
    const nlohmann::json& value, const std::vector<effects::UiEffect>*) {
  return as_text_error(effects::ui_effect_list_from_value(nlohmann::ordered_json(value)));
}

std::expected<effects::GainSettingsData, std::string> read_argument(
    const nlohmann::json& value, const effects::GainSettingsData*) {
  return as_text_error(effects::gain_settings_from_value(nlohmann::ordered_json(value)));
}

std::expected<effects::UserSettings, std::string> read_argument(const nlohmann::json& value,
                                                                const effects::UserSettings*) {
  return as_text_error(effects::user_settings_from_value(nlohmann::ordered_json(value)));
}

// For command save_profile and key profile this gives "command save_profile missing required key
// profile".
std::string missing_key_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string wrong_type_text(std::string_view command, std::string_view key,
                            std::string_view reader_error) {
  return "command " + std::string(command) + ": argument " + std::string(key) + ": " +
         std::string(reader_error);
}

std::string missing_state_text(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + ": state " + std::string(key) +
         " is not registered yet";
}

}  // namespace commands
