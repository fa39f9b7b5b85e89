/*
 * Renders telemetry values as text: display names for games and errors, and debug strings for
 * session info, car states and messages. Debug text is built by a set of overloaded append
 * functions that all write into one string. A described record prints as its name and braces, then
 * each field from its field table, calling append again for each value, so nested records and the
 * optional gear nest inside the output. Floats are printed with shortest round-trip digits, laid
 * out in plain or exponent form by magnitude.
 */
#include "telemetry/car_state_text.hpp"

#include <array>
#include <cmath>
#include <concepts>
#include <optional>

#include "json/number_text.hpp"
#include "json/record.hpp"
#include "telemetry/car_state_fields.hpp"

namespace telemetry {
namespace {

// Both name tables are indexed by the Game value cast to a size, so their order must follow the
// enum's order; there are 5 entries, and a larger value would read past the end.
constexpr std::array<std::string_view, 5> game_display_names = {
    "Assetto Corsa", "Assetto Corsa Competizione", "Assetto Corsa Evo", "iRacing", "F1 24"};
constexpr std::array<std::string_view, 5> game_variant_names = {
    "AssettoCorsa", "AssettoCorsaCompetizione", "AssettoCorsaEvo", "IRacing", "F1_24"};

// Shortest round-trip digits; plain decimal with at least one fraction digit for magnitudes in
// [1e-4, 1e16) and for zero, exponent form ("1e16", "1.5e-7") otherwise.
template <typename Float>
void append_debug_float(std::string& out, Float value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  const json::ShortestDecimal d = json::shortest_decimal(value);
  if (d.negative) out += '-';
  const char* digits = d.digits.data();
  const int point = d.length + d.exponent;  // digits before the decimal point
  const Float magnitude = std::fabs(value);
  // Example: 1.5e-7 gives digits "15", length 2 and exponent -8, so point is -6; the magnitude is
  // below 1e-4, so the output is "1.5" then "e" and point - 1, which is "1.5e-7".
  if (magnitude != 0 && (magnitude < Float(1e-4) || magnitude >= Float(1e16))) {
    out += digits[0];
    if (d.length > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(d.length - 1));
    }
    out += 'e';
    json::append_integer(out, point - 1);
  } else if (d.exponent >= 0) {
    out.append(digits, static_cast<std::size_t>(d.length));
    out.append(static_cast<std::size_t>(d.exponent), '0');
    out += ".0";
  } else if (point > 0) {
    out.append(digits, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<std::size_t>(d.length - point));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(d.length));
  }
}

void append(std::string& out, float value) { append_debug_float(out, value); }
void append(std::string& out, double value) { append_debug_float(out, value); }
void append(std::string& out, bool value) { out += value ? "true" : "false"; }
void append(std::string& out, Game game) { out += debug_name(game); }
// bool is excluded, so booleans always print as true or false and never as 1 or 0.
template <typename Integer>
requires std::integral<Integer> &&
    (!std::same_as<Integer, bool>)void append(std::string& out, Integer value) {
  json::append_integer(out, value);
}
// A missing gear prints as "None", and a present one prints as, for example, "Some(3)".
void append(std::string& out, const std::optional<std::int32_t>& gear) {
  if (!gear) {
    out += "None";
    return;
  }
  out += "Some(";
  json::append_integer(out, *gear);
  out += ')';
}

// "Name { field: value, ... }", the fields from the record's table.
template <json::DescribedRecord Record>
void append(std::string& out, const Record& record) {
  out += json::fields_of<Record>().name;
  out += " { ";
  bool first = true;
  json::for_each_field(record, [&](std::string_view key, const auto& value) {
    // Puts ", " before every field except the first, so there is no leading or trailing separator.
    if (!first) out += ", ";
    first = false;
    out += key;
    out += ": ";
    // Resolves to the overload for the field's type, so nested records recurse through this same
    // template.
    append(out, value);
  });
  out += " }";
}

}  // namespace

std::string_view display_name(Game game) {
  return game_display_names[static_cast<std::size_t>(game)];
}

std::string_view debug_name(Game game) {
  return game_variant_names[static_cast<std::size_t>(game)];
}

std::string_view debug_name(TelemetryErrorKind kind) {
  // Any kind other than ClientGoneAway reads as "TelemetryReadError".
  return kind == TelemetryErrorKind::ClientGoneAway ? "ClientGoneAway" : "TelemetryReadError";
}

std::string display(const TelemetryError& error) {
  // For example "ClientGoneAway - " followed by the error's message.
  return std::string(debug_name(error.kind)) + " - " + error.message;
}

std::string debug(const SessionInfo& info) {
  std::string out;
  append(out, info);
  return out;
}

std::string debug(const CarState& state) {
  std::string out;
  append(out, state);
  return out;
}

std::string debug(const TelemetryMessage& message) {
  std::string out;
  // A StartSession wraps its session info and a CarState wraps the state; any other alternative
  // prints as the bare word StopSession.
  if (const auto* start = std::get_if<StartSession>(&message)) {
    out += "StartSession(";
    append(out, start->info);
    out += ')';
  } else if (const auto* state = std::get_if<CarState>(&message)) {
    out += "CarState(";
    append(out, *state);
    out += ')';
  } else {
    out += "StopSession";
  }
  return out;
}

}  // namespace telemetry
