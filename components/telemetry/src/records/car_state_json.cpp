/*
 * Converts telemetry records to and from JSON. A game is written as its short name and read back
 * either from that name or from a single-key object whose value is null. CarState and SessionInfo
 * are written through the json library's write_value and parsed through read_text.
 */
#include "telemetry/car_state_json.hpp"

#include <array>

#include "json/writer.hpp"
#include "telemetry/car_state_fields.hpp"

namespace telemetry {
namespace {

// A game's index in this array is its enumerator value, because game_named casts the index to Game
// and json_name indexes by the Game. The order must therefore follow the enum's numbering.
constexpr std::array<std::string_view, 5> game_names = {"AC", "ACC", "ACEVO", "iRacing", "F1 24"};

std::optional<Game> game_named(std::string_view name) {
  for (std::size_t i = 0; i < game_names.size(); ++i) {
    if (game_names[i] == name) return static_cast<Game>(i);
  }
  return std::nullopt;
}

json::ReadError unknown_variant(const json::Document& doc, std::size_t offset,
                                std::string_view found) {
  // For a name X the message reads: unknown variant `X`, expected one of `AC`, `ACC`, `ACEVO`,
  // `iRacing`, `F1 24`.
  std::string message = "unknown variant `" + std::string(found) + "`, expected one of ";
  for (std::size_t i = 0; i < game_names.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`" + std::string(game_names[i]) + "`";
  }
  return doc.error_at(offset, std::move(message));
}

}  // namespace

std::string_view json_name(Game game) { return game_names[static_cast<std::size_t>(game)]; }

void write_value(json::Writer& w, Game game) { w.string(json_name(game)); }

void append_json(std::string& out, const CarState& state) {
  json::Writer w(out);
  json::write_value(w, state);
}

std::string to_json(const CarState& state) {
  std::string out;
  append_json(out, state);
  return out;
}

std::string to_json(const SessionInfo& info) {
  std::string out;
  json::Writer w(out);
  json::write_value(w, info);
  return out;
}

// A game is its name as a string, or an object whose only key is the name, with null as value.
json::ReadResult read_value(const json::Document& doc, const json::Value& value, Game& out) {
  if (value.kind == json::Value::Kind::String) {
    const auto game = game_named(value.text);
    if (!game) return std::unexpected(unknown_variant(doc, value.end, value.text));
    out = *game;
    return {};
  }
  if (value.kind != json::Value::Kind::Object) {
    return std::unexpected(doc.invalid_type(value, "enum Game"));
  }
  // An object with no keys or with several keys is rejected, e.g. {"AC": null, "ACC": null}.
  if (value.members.size() != 1) {
    return std::unexpected(doc.invalid_value(value, "map with a single key"));
  }
  const json::Member& member = value.members.front();
  const auto game = game_named(member.key);
  if (!game) return std::unexpected(unknown_variant(doc, member.key_end, member.key));
  // Only null is accepted as the value: {"ACC": null} reads as ACC, while {"ACC": {}} fails as not
  // a unit variant.
  if (member.value.kind != json::Value::Kind::Null) {
    return std::unexpected(doc.invalid_type(member.value, "unit variant"));
  }
  out = *game;
  return {};
}

std::expected<CarState, json::ReadError> car_state_from_json(std::string_view text) {
  return json::read_text<CarState>(text);
}

std::expected<SessionInfo, json::ReadError> session_info_from_json(std::string_view text) {
  return json::read_text<SessionInfo>(text);
}

std::expected<Game, json::ReadError> game_from_json(std::string_view text) {
  return json::read_text<Game>(text);
}

}  // namespace telemetry
