#include "telemetry/car_state_text.hpp"

#include <array>
#include <cmath>

#include "json/number_text.hpp"

namespace telemetry {
namespace {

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

// Builds "Name { field: value, ... }".
class RecordText {
 public:
  RecordText(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += " { ";
  }
  std::string& field(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    return out_;
  }
  void end() { out_ += " }"; }

 private:
  std::string& out_;
  bool first_ = true;
};

void append(std::string& out, float value) { append_debug_float(out, value); }
void append(std::string& out, double value) { append_debug_float(out, value); }

void append(std::string& out, const Angle& a) {
  RecordText r(out, "Angle");
  append(r.field("radians"), a.radians);
  append(r.field("degrees"), a.degrees);
  r.end();
}

void append(std::string& out, const VelocityVector& v) {
  RecordText r(out, "VelocityVector");
  append(r.field("x"), v.x);
  append(r.field("y"), v.y);
  append(r.field("z"), v.z);
  r.end();
}

void append(std::string& out, const WheelState& w) {
  RecordText r(out, "WheelState");
  append(r.field("slip"), w.slip);
  append(r.field("slip_angle"), w.slip_angle);
  append(r.field("suspension_travel"), w.suspension_travel);
  r.end();
}

void append(std::string& out, const Wheels& w) {
  RecordText r(out, "Wheels");
  append(r.field("front_left"), w.front_left);
  append(r.field("front_right"), w.front_right);
  append(r.field("rear_left"), w.rear_left);
  append(r.field("rear_right"), w.rear_right);
  r.end();
}

void append(std::string& out, const Acceleration& a) {
  RecordText r(out, "Acceleration");
  append(r.field("m_s_2"), a.m_s_2);
  append(r.field("g"), a.g);
  r.end();
}

void append(std::string& out, const AccelerationVector& a) {
  RecordText r(out, "AccelerationVector");
  append(r.field("lateral"), a.lateral);
  append(r.field("longitudinal"), a.longitudinal);
  append(r.field("vertical"), a.vertical);
  r.end();
}

void append(std::string& out, const DriverInput& d) {
  RecordText r(out, "DriverInput");
  append(r.field("throttle_position"), d.throttle_position);
  append(r.field("brake_position"), d.brake_position);
  append(r.field("steering_angle"), d.steering_angle);
  append(r.field("clutch_position"), d.clutch_position);
  r.end();
}

void append(std::string& out, const SessionInfo& info) {
  RecordText r(out, "SessionInfo");
  r.field("game") += debug_name(info.game);
  json::append_integer(r.field("telemetry_version"), info.telemetry_version);
  r.end();
}

void append(std::string& out, const CarState& s) {
  RecordText r(out, "CarState");
  json::append_integer(r.field("lap"), s.lap);
  append(r.field("ms_since_last_update"), s.ms_since_last_update);
  json::append_integer(r.field("ms_since_epoch"), s.ms_since_epoch);
  append(r.field("speed_kph"), s.speed_kph);
  json::append_integer(r.field("rpm"), s.rpm);
  std::string& gear = r.field("gear");
  if (s.gear) {
    gear += "Some(";
    json::append_integer(gear, *s.gear);
    gear += ')';
  } else {
    gear += "None";
  }
  r.field("abs") += s.abs ? "true" : "false";
  append(r.field("yaw_delta"), s.yaw_delta);
  append(r.field("heading"), s.heading);
  append(r.field("velocity_vector"), s.velocity_vector);
  append(r.field("wheels"), s.wheels);
  append(r.field("acceleration_vector"), s.acceleration_vector);
  append(r.field("driver_input"), s.driver_input);
  r.end();
}

}  // namespace

std::string_view display_name(Game game) {
  return game_display_names[static_cast<std::size_t>(game)];
}

std::string_view debug_name(Game game) {
  return game_variant_names[static_cast<std::size_t>(game)];
}

std::string_view debug_name(TelemetryErrorKind kind) {
  return kind == TelemetryErrorKind::ClientGoneAway ? "ClientGoneAway" : "TelemetryReadError";
}

std::string display(const TelemetryError& error) {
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
