// Recording lines written and read per second.
#include <benchmark/benchmark.h>

#include <string>

#include "telemetry/car_state_json.hpp"

namespace {

// Non-round values in every field make number formatting and parsing do realistic work.
telemetry::CarState typical_state() {
  telemetry::CarState s;
  s.lap = 12;
  s.ms_since_last_update = 16.6667;
  s.ms_since_epoch = 1718000000123;
  s.speed_kph = 187.34567f;
  s.rpm = 7312;
  s.gear = 5;
  s.yaw_delta = -0.0012345f;
  s.heading = {1.2345678f, 70.73472f};
  s.velocity_vector = {12.345678f, -0.0123f, 51.234f};
  s.wheels.front_left = {0.0345f, -0.0231f, 0.0567f};
  s.wheels.front_right = {0.0331f, -0.0219f, 0.0549f};
  s.wheels.rear_left = {0.0412f, 0.0123f, 0.0611f};
  s.wheels.rear_right = {0.0398f, 0.0117f, 0.0598f};
  s.acceleration_vector.lateral = {3.4567f, 0.35236493f};
  s.acceleration_vector.longitudinal = {-8.123f, -0.8280326f};
  s.acceleration_vector.vertical = {0.3421f, 0.034872577f};
  s.driver_input = {0.87f, 0.0f, {-0.123f, -7.0473247f}, 0.0f};
  return s;
}

void WriteLine(benchmark::State& state) {
  const auto car = typical_state();
  std::string line;
  // clear() keeps this capacity, so the loop measures appending, not growth.
  line.reserve(1024);
  for (auto _ : state) {
    line.clear();
    telemetry::append_json(line, car);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
  // Each iteration writes the same state, so the last line's size counts for all of them.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(WriteLine);

void ReadLine(benchmark::State& state) {
  // Parses a line produced from the same state, so every read succeeds.
  const std::string line = telemetry::to_json(typical_state());
  for (auto _ : state) {
    auto car = telemetry::car_state_from_json(line);
    benchmark::DoNotOptimize(car);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(ReadLine);

}  // namespace
