/*
 * Writes car states and session headers as compact JSON and reads them back strictly, including
 * the game as a field of a larger record. Writing goes through json::Writer, with one write
 * overload per nested part that emits its keys in a fixed order. Reading goes through read_value
 * overloads that tie the same keys to the members they fill and pass them to json::read_record.
 * The writer and reader of each part must name the same keys, or recorded lines stop reading back.
 * The game is stored as its name from one table, whose index is the enum's value.
 */
#include "telemetry/car_state_json.hpp"

#include <array>

#include "json/writer.hpp"

namespace telemetry {
namespace {

// The position of each name is the Game value it stands for: game_named casts the index and
// json_name indexes by the value, so "ACEVO" reads as static_cast<Game>(2), and reordering this
// table changes which game a name means.
constexpr std::array<std::string_view, 5> game_names = {"AC", "ACC", "ACEVO", "iRacing", "F1 24"};

// A linear scan with exact, case-sensitive comparison; "acc" matches nothing and gives nullopt.
std::optional<Game> game_named(std::string_view name) {
  for (std::size_t i = 0; i < game_names.size(); ++i) {
    if (game_names[i] == name) return static_cast<Game>(i);
  }
  return std::nullopt;
}

// Builds the error for a name not in the table and lists every accepted name: found "XYZ" gives
// unknown variant `XYZ`, expected one of `AC`, `ACC`, `ACEVO`, `iRacing`, `F1 24`, placed at the
// given offset.
json::ReadError unknown_variant(const json::Document& doc, std::size_t offset,
                                std::string_view found) {
  std::string message = "unknown variant `" + std::string(found) + "`, expected one of ";
  for (std::size_t i = 0; i < game_names.size(); ++i) {
    if (i > 0) message += ", ";
    message += "`" + std::string(game_names[i]) + "`";
  }
  return doc.error_at(offset, std::move(message));
}

// Each write overload emits one nested part as an object whose keys come in the same order as the
// matching read_value field table further down.
void write(json::Writer& w, const Angle& a) {
  w.begin_object();
  w.key("radians");
  w.number(a.radians);
  w.key("degrees");
  w.number(a.degrees);
  w.end_object();
}

void write(json::Writer& w, const VelocityVector& v) {
  w.begin_object();
  w.key("x");
  w.number(v.x);
  w.key("y");
  w.number(v.y);
  w.key("z");
  w.number(v.z);
  w.end_object();
}

void write(json::Writer& w, const WheelState& wheel) {
  w.begin_object();
  w.key("slip");
  w.number(wheel.slip);
  w.key("slip_angle");
  w.number(wheel.slip_angle);
  w.key("suspension_travel");
  w.number(wheel.suspension_travel);
  w.end_object();
}

// Wheels and AccelerationVector nest the overloads above, so a change to the WheelState or
// Acceleration output reaches every wheel or axis.
void write(json::Writer& w, const Wheels& wheels) {
  w.begin_object();
  w.key("front_left");
  write(w, wheels.front_left);
  w.key("front_right");
  write(w, wheels.front_right);
  w.key("rear_left");
  write(w, wheels.rear_left);
  w.key("rear_right");
  write(w, wheels.rear_right);
  w.end_object();
}

void write(json::Writer& w, const Acceleration& a) {
  w.begin_object();
  w.key("m_s_2");
  w.number(a.m_s_2);
  w.key("g");
  w.number(a.g);
  w.end_object();
}

void write(json::Writer& w, const AccelerationVector& a) {
  w.begin_object();
  w.key("lateral");
  write(w, a.lateral);
  w.key("longitudinal");
  write(w, a.longitudinal);
  w.key("vertical");
  write(w, a.vertical);
  w.end_object();
}

// steering_angle is an Angle, so it appears as an object with radians and degrees, not as a plain
// number.
void write(json::Writer& w, const DriverInput& input) {
  w.begin_object();
  w.key("throttle_position");
  w.number(input.throttle_position);
  w.key("brake_position");
  w.number(input.brake_position);
  w.key("steering_angle");
  write(w, input.steering_angle);
  w.key("clutch_position");
  w.number(input.clutch_position);
  w.end_object();
}

}  // namespace

// The parts' readers are found from json::field by argument-dependent lookup, so they live in
// this namespace rather than the unnamed one.
static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   Angle& out) {
  // Each json::field ties a key to the member of out that it fills; read_record then reads value
  // against this table.
  const json::Field fields[] = {json::field("radians", out.radians),
                                json::field("degrees", out.degrees)};
  return json::read_record(doc, value, "struct Angle", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   VelocityVector& out) {
  const json::Field fields[] = {json::field("x", out.x), json::field("y", out.y),
                                json::field("z", out.z)};
  return json::read_record(doc, value, "struct VelocityVector", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   WheelState& out) {
  const json::Field fields[] = {json::field("slip", out.slip),
                                json::field("slip_angle", out.slip_angle),
                                json::field("suspension_travel", out.suspension_travel)};
  return json::read_record(doc, value, "struct WheelState", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   Wheels& out) {
  const json::Field fields[] = {
      json::field("front_left", out.front_left), json::field("front_right", out.front_right),
      json::field("rear_left", out.rear_left), json::field("rear_right", out.rear_right)};
  return json::read_record(doc, value, "struct Wheels", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   Acceleration& out) {
  const json::Field fields[] = {json::field("m_s_2", out.m_s_2), json::field("g", out.g)};
  return json::read_record(doc, value, "struct Acceleration", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   AccelerationVector& out) {
  const json::Field fields[] = {json::field("lateral", out.lateral),
                                json::field("longitudinal", out.longitudinal),
                                json::field("vertical", out.vertical)};
  return json::read_record(doc, value, "struct AccelerationVector", fields);
}

static json::ReadResult read_value(const json::Document& doc, const json::Value& value,
                                   DriverInput& out) {
  const json::Field fields[] = {json::field("throttle_position", out.throttle_position),
                                json::field("brake_position", out.brake_position),
                                json::field("steering_angle", out.steering_angle),
                                json::field("clutch_position", out.clutch_position)};
  return json::read_record(doc, value, "struct DriverInput", fields);
}

// Indexes the table by the enum's value, so game must be one of the five values the table covers,
// 0 to 4.
std::string_view json_name(Game game) { return game_names[static_cast<std::size_t>(game)]; }

// Keys follow the CarState field table in read_value below, so a line written here reads back with
// car_state_from_json. The writer adds to whatever out already holds, so a caller can reuse one
// string for many lines.
void append_json(std::string& out, const CarState& s) {
  json::Writer w(out);
  w.begin_object();
  w.key("lap");
  w.integer(s.lap);
  w.key("ms_since_last_update");
  w.number(s.ms_since_last_update);
  w.key("ms_since_epoch");
  w.integer(s.ms_since_epoch);
  w.key("speed_kph");
  w.number(s.speed_kph);
  w.key("rpm");
  w.integer(s.rpm);
  // No gear gives "gear":null and gear 3 gives "gear":3; the reader accepts both through
  // optional_field.
  w.key("gear");
  if (s.gear) {
    w.integer(*s.gear);
  } else {
    w.null();
  }
  w.key("abs");
  w.boolean(s.abs);
  w.key("yaw_delta");
  w.number(s.yaw_delta);
  w.key("heading");
  write(w, s.heading);
  w.key("velocity_vector");
  write(w, s.velocity_vector);
  w.key("wheels");
  write(w, s.wheels);
  w.key("acceleration_vector");
  write(w, s.acceleration_vector);
  w.key("driver_input");
  write(w, s.driver_input);
  w.end_object();
}

std::string to_json(const CarState& state) {
  std::string out;
  append_json(out, state);
  return out;
}

// The game goes out as a name through json_name, which is the string form that read_value for Game
// accepts.
std::string to_json(const SessionInfo& info) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("game");
  w.string(json_name(info.game));
  w.key("telemetry_version");
  w.integer(info.telemetry_version);
  w.end_object();
  return out;
}

// A game is its name as a string, or an object whose only key is the name, with null as value.
json::ReadResult read_value(const json::Document& doc, const json::Value& value, Game& out) {
  // String form: the text must be one of the listed names; the error is placed at value.end.
  if (value.kind == json::Value::Kind::String) {
    const auto game = game_named(value.text);
    if (!game) return std::unexpected(unknown_variant(doc, value.end, value.text));
    out = *game;
    return {};
  }
  // Any other kind, such as a number or an array, is refused as the wrong type for enum Game.
  if (value.kind != json::Value::Kind::Object) {
    return std::unexpected(doc.invalid_type(value, "enum Game"));
  }
  // The object form needs exactly one member: {} and {"ACC":null,"AC":null} both fail here before
  // any name is checked.
  if (value.members.size() != 1) {
    return std::unexpected(doc.invalid_value(value, "map with a single key"));
  }
  const json::Member& member = value.members.front();
  const auto game = game_named(member.key);
  if (!game) return std::unexpected(unknown_variant(doc, member.key_end, member.key));
  // The member's value must be null, so {"ACC":null} reads as ACC, while {"ACC":1} fails as not a
  // unit variant.
  if (member.value.kind != json::Value::Kind::Null) {
    return std::unexpected(doc.invalid_type(member.value, "unit variant"));
  }
  out = *game;
  return {};
}

json::ReadResult read_value(const json::Document& doc, const json::Value& value, SessionInfo& out) {
  const json::Field fields[] = {json::field("game", out.game),
                                json::field("telemetry_version", out.telemetry_version)};
  return json::read_record(doc, value, "struct SessionInfo", fields);
}

// gear uses optional_field, the reading side of the null that append_json writes when there is no
// gear; every other key goes through field. The keys here must match the ones append_json writes.
json::ReadResult read_value(const json::Document& doc, const json::Value& value, CarState& out) {
  const json::Field fields[] = {
      json::field("lap", out.lap),
      json::field("ms_since_last_update", out.ms_since_last_update),
      json::field("ms_since_epoch", out.ms_since_epoch),
      json::field("speed_kph", out.speed_kph),
      json::field("rpm", out.rpm),
      json::optional_field("gear", out.gear),
      json::field("abs", out.abs),
      json::field("yaw_delta", out.yaw_delta),
      json::field("heading", out.heading),
      json::field("velocity_vector", out.velocity_vector),
      json::field("wheels", out.wheels),
      json::field("acceleration_vector", out.acceleration_vector),
      json::field("driver_input", out.driver_input),
  };
  return json::read_record(doc, value, "struct CarState", fields);
}

// Each of these three readers passes the whole text to json::read_text for its type; the
// read_value overloads in this file decide what each type accepts.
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
