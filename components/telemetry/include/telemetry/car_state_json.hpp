#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json/error.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

// The game's name in recordings and presets: "AC", "ACC", "ACEVO", "iRacing", "F1 24".
std::string_view json_name(Game game);

// Compact JSON of a car state, keys in declared order; the same text for recording lines and for
// the "car_state" event. Non-finite floats are written as null.
std::string to_json(const CarState& state);
// Appends the same text to `out`, allocating nothing beyond the string's growth.
void append_json(std::string& out, const CarState& state);

// Compact JSON of a session header: {"game":"ACC","telemetry_version":0}.
std::string to_json(const SessionInfo& info);

// Strict readers of one whole text each (object or array form of the records).
std::expected<CarState, json::ReadError> car_state_from_json(std::string_view text);
std::expected<SessionInfo, json::ReadError> session_info_from_json(std::string_view text);
std::expected<Game, json::ReadError> game_from_json(std::string_view text);

// The game as a field of a larger record: read from its name (or a one-key object naming it),
// written as its name. The records themselves are read and written through their field tables
// (telemetry/car_state_fields.hpp).
json::ReadResult read_value(const json::Document& doc, const json::Value& value, Game& out);
void write_value(json::Writer& w, Game game);

}  // namespace telemetry
