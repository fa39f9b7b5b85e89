/*
 * Converts ACC and AC Evo shared-memory snapshots into CarState. common_fields fills everything
 * except driver input from the physics and graphics pages, and it derives yaw delta from the
 * previous state's heading. The ACC path then adds driver input, scaling the steer value by a
 * per-car steering lock looked up by car index. The AC Evo path leaves driver input at its
 * default. Both paths dereference the snapshot's physics and graphics pointers, so both pages must
 * be present.
 */
#include <array>
#include <cmath>

#include "telemetry/sources/acc_convert.hpp"
#include "units.hpp"

namespace telemetry {

namespace {

// The fallback steering lock, in degrees, for any car index that is out of range or falls in a
// gap.
constexpr AccSteeringLock unknown_car{"Unknown", 360};

// Indexed by car_index; the gaps (32 to 49, 54) are unknown cars.
constexpr std::array<AccSteeringLock, 62> steering_locks{{
    {"Porsche 991 GT3 R 2018", 400},
    {"Mercedes AMG GT3 2015", 320},
    {"Ferrari 488 GT3 2018", 240},
    {"Audi R8 LMS 2015", 360},
    {"Lamborghini Huracan GT3 2015", 310},
    {"McLaren 650S GT3 2015", 240},
    {"Nissan GTR Nismo GT3 2018", 320},
    {"BMW M6 GT3 2017", 283},
    {"Bentley Continental GT3 2018", 320},
    {"Porsche 991 II GT3 Cup 2017", 400},
    {"Nissan GTR Nismo GT3 2015", 320},
    {"Bentley Continental GT3 2015", 320},
    {"Aston Martin Vantage V12 GT3 2013", 320},
    {"Lamborghini Gallardo G3 Reiter 2017", 360},
    {"Emil Frey Jaguar G3 2012", 360},
    {"Lexus RCF GT3 2016", 320},
    {"Lamborghini Huracan GT3 EVO 2019", 310},
    {"Honda NSX GT3 2017", 310},
    {"Lamborghini Huracan ST 2015", 310},
    {"Audi R8 LMS Evo 2019", 360},
    {"Aston Martin V8 Vantage GT3 2019", 320},
    {"Honda NSX GT3 Evo 2019", 310},
    {"McLaren 720S GT3 2019", 240},
    {"Porsche 911 II GT3 R 2019", 400},
    {"Ferrari 488 GT3 Evo 2020", 240},
    {"Mercedes AMG GT3 Evo 2020", 320},
    {"Ferrari 488 Challenge Evo 2020", 240},
    {"BMW M2 Cup 2020", 320},
    {"Porsche 992 GT3 Cup 2021", 270},
    {"Lamborghini Huracan ST Evo2 2021", 310},
    {"BMW M4 GT3 2021", 270},
    {"Audi R8 LMS Evo II 2022", 360},
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,  // 32-37
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,  // 38-43
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,
    unknown_car,  // 44-49
    {"Alpine A110 GT4 2018", 360},
    {"Aston Martin Vantage AMR GT4 2018", 320},
    {"Audi R8 LMS GT4 2016", 360},
    {"BMW M4 GT4 2018", 246},
    unknown_car,  // 54
    {"Chevrolet Camaro GT4 R 2017", 360},
    {"Ginetta G55 GT4 2012", 360},
    {"Ktm Xbow GT4 2016", 290},
    {"Maserati Gran Turismo MC GT4 2016", 450},
    {"McLaren 570s GT4 2016", 240},
    {"Mercedes AMG GT4 2016", 246},
    {"Porsche 718 Cayman GT4 MR 2019", 400},
}};

WheelState wheel(const gaugelet::acc::WheelPhysics& physics) {
  return WheelState{.slip = physics.slip,
                    .slip_angle = physics.slip_angle,
                    .suspension_travel = physics.suspension_travel};
}

// The change of |heading| since the previous sample; 180 is taken off a change above 180.
float yaw_delta(float heading, const CarState& previous) {
  // Example: headings -170 and 10 give 170 - 10 = 160, which is kept, while a difference of 190
  // becomes 10. The result is negative when |heading| shrinks.
  const float delta = std::fabs(heading) - std::fabs(previous.heading.degrees);
  return delta > 180.f ? delta - 180.f : delta;
}

// The page's gear counts reverse as 0 and neutral as 1. Wraps instead of overflowing on the
// lowest i32.
std::int32_t gear_from_page(std::int32_t gear) {
  // Examples: 0 (reverse) gives -1, 1 (neutral) gives 0, and 3 gives 2. The subtraction is done
  // unsigned, so the lowest i32 wraps round to the i32 maximum.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(gear) - 1u);
}

// Everything but the driver input.
CarState common_fields(const gaugelet::acc::SimSnapshot& snapshot, const CarState& previous,
                       double ms_since_last_update, unsigned __int128 ms_since_epoch) {
  // Precondition: both page pointers must be non-null.
  const auto& physics = *snapshot.physics;
  const auto& graphics = *snapshot.graphics;
  return CarState{
      .lap = static_cast<std::uint32_t>(graphics.completed_laps),
      .ms_since_last_update = ms_since_last_update,
      .ms_since_epoch = ms_since_epoch,
      .speed_kph = physics.speed_kmh,
      .rpm = physics.rpm,
      .gear = gear_from_page(physics.gear),
      .abs = physics.abs > 0.f,
      .yaw_delta = yaw_delta(physics.heading, previous),
      .heading = Angle{.radians = physics.heading * radians_per_degree, .degrees = physics.heading},
      .velocity_vector =
          VelocityVector{physics.velocity[0], physics.velocity[1], physics.velocity[2]},
      .wheels = Wheels{wheel(physics.wheels[0]), wheel(physics.wheels[1]), wheel(physics.wheels[2]),
                       wheel(physics.wheels[3])},
      .acceleration_vector = AccelerationVector{from_g(physics.acc_g[0]), from_g(physics.acc_g[1]),
                                                from_g(physics.acc_g[2])},
      .driver_input = {},
  };
}

}  // namespace

AccSteeringLock acc_steering_lock(std::int32_t car_index) {
  // Negative indices and indices of 62 or more fall back to the unknown car.
  if (car_index < 0 || static_cast<std::size_t>(car_index) >= steering_locks.size())
    return unknown_car;
  return steering_locks[static_cast<std::size_t>(car_index)];
}

CarState acc_to_car_state(const gaugelet::acc::SimSnapshot& snapshot, const CarState& previous,
                          double ms_since_last_update, unsigned __int128 ms_since_epoch) {
  CarState state = common_fields(snapshot, previous, ms_since_last_update, ms_since_epoch);
  const auto& physics = *snapshot.physics;
  const float steering_degrees =
      physics.steer_angle * acc_steering_lock(snapshot.graphics->car_index).lock_degrees;
  state.driver_input = DriverInput{
      .throttle_position = physics.gas,
      .brake_position = physics.brake,
      .steering_angle =
          Angle{.radians = steering_degrees * radians_per_degree, .degrees = steering_degrees},
      .clutch_position = physics.clutch,
  };
  return state;
}

CarState ac_evo_to_car_state(const gaugelet::acc::SimSnapshot& snapshot, const CarState& previous,
                             double ms_since_last_update, unsigned __int128 ms_since_epoch) {
  // AC Evo gets no driver input, so those fields keep the defaults set by common_fields.
  return common_fields(snapshot, previous, ms_since_last_update, ms_since_epoch);
}

}  // namespace telemetry
