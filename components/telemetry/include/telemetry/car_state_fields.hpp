/*
 * Describes each car-state struct to the json::record code. Each struct has one constexpr
 * record_fields overload, picked by a std::type_identity tag so that no object is needed. The
 * overload returns the record's name and its fields as pairs of key and member pointer. Keys are
 * spelled like the members and listed in declaration order, so the JSON and the debug text follow
 * car_state.hpp. A member left out of its table takes part in neither.
 */
#pragma once

// The fields of the car-state record and its parts, each listed once: key and member, in declared
// order. These tables drive the JSON reader and writer (telemetry/car_state_json.hpp) and the
// debug text (telemetry/car_state_text.hpp). The keys are also the fields' debug names.

#include <type_traits>

#include "json/record.hpp"
#include "telemetry/car_state.hpp"

namespace telemetry {

constexpr auto record_fields(std::type_identity<SessionInfo>) {
  return json::record("SessionInfo", json::field("game", &SessionInfo::game),
                      json::field("telemetry_version", &SessionInfo::telemetry_version));
}

constexpr auto record_fields(std::type_identity<Angle>) {
  // Angle lists both radians and degrees, so both appear in the text and each is read back as
  // written.
  return json::record("Angle", json::field("radians", &Angle::radians),
                      json::field("degrees", &Angle::degrees));
}

constexpr auto record_fields(std::type_identity<VelocityVector>) {
  return json::record("VelocityVector", json::field("x", &VelocityVector::x),
                      json::field("y", &VelocityVector::y), json::field("z", &VelocityVector::z));
}

constexpr auto record_fields(std::type_identity<WheelState>) {
  return json::record("WheelState", json::field("slip", &WheelState::slip),
                      json::field("slip_angle", &WheelState::slip_angle),
                      json::field("suspension_travel", &WheelState::suspension_travel));
}

constexpr auto record_fields(std::type_identity<Wheels>) {
  // Each wheel is a WheelState, whose own overload above describes its three fields.
  return json::record("Wheels", json::field("front_left", &Wheels::front_left),
                      json::field("front_right", &Wheels::front_right),
                      json::field("rear_left", &Wheels::rear_left),
                      json::field("rear_right", &Wheels::rear_right));
}

constexpr auto record_fields(std::type_identity<Acceleration>) {
  return json::record("Acceleration", json::field("m_s_2", &Acceleration::m_s_2),
                      json::field("g", &Acceleration::g));
}

constexpr auto record_fields(std::type_identity<AccelerationVector>) {
  return json::record("AccelerationVector", json::field("lateral", &AccelerationVector::lateral),
                      json::field("longitudinal", &AccelerationVector::longitudinal),
                      json::field("vertical", &AccelerationVector::vertical));
}

constexpr auto record_fields(std::type_identity<DriverInput>) {
  // steering_angle is third here because it is third in DriverInput, so the JSON puts it before
  // clutch_position.
  return json::record("DriverInput",
                      json::field("throttle_position", &DriverInput::throttle_position),
                      json::field("brake_position", &DriverInput::brake_position),
                      json::field("steering_angle", &DriverInput::steering_angle),
                      json::field("clutch_position", &DriverInput::clutch_position));
}

// "gear" may be left out of the object form (absent reads as no gear); it is always written.
constexpr auto record_fields(std::type_identity<CarState>) {
  // All thirteen CarState members appear in member order; only gear uses optional_field, which
  // lets a reader accept an object without it.
  return json::record(
      "CarState", json::field("lap", &CarState::lap),
      json::field("ms_since_last_update", &CarState::ms_since_last_update),
      json::field("ms_since_epoch", &CarState::ms_since_epoch),
      json::field("speed_kph", &CarState::speed_kph), json::field("rpm", &CarState::rpm),
      json::optional_field("gear", &CarState::gear), json::field("abs", &CarState::abs),
      json::field("yaw_delta", &CarState::yaw_delta), json::field("heading", &CarState::heading),
      json::field("velocity_vector", &CarState::velocity_vector),
      json::field("wheels", &CarState::wheels),
      json::field("acceleration_vector", &CarState::acceleration_vector),
      json::field("driver_input", &CarState::driver_input));
}

}  // namespace telemetry
