// Cost of one 1024-frame audio callback for the built-in immersive set on the 8-channel seat,
// and the heap allocations made inside it (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "effects/default_effect_sets.hpp"
#include "effects/output_stream.hpp"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// Counted allocation, kept out of line so that the compiler pairs no inlined malloc with free.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kFrames = 1024;

template <typename T>
void BM_Callback(benchmark::State& state) {
  auto effects = std::make_shared<effects::SharedEffects>();
  effects->effects = effects::default_effect_set(telemetry::Game::AssettoCorsa,
                                                 effects::Immersive{}, kRate, 0.8F, 0.8F);
  telemetry::CarState car;  // every effect audible: engine, abs, slip
  car.rpm = 5000;
  car.abs = true;
  car.speed_kph = 120;
  car.wheels.front_left.slip = 3.0F;
  car.wheels.rear_right.slip = 4.0F;
  effects::DeferredWork deferred;  // gear shifts are not driven here; nothing is recorded
  for (auto& effect : effects->effects) effect->update(car, deferred);

  effects::OutputMixer mixer(effects::Seat{effects::SeatKind::EightChannelSeat, "seat"}, effects,
                             8);
  std::vector<T> buffer(kFrames * 8);
  mixer.write_output_frames(std::span<T>(buffer));  // warm-up
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    mixer.write_output_frames(std::span<T>(buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
  const std::uint64_t made = allocations.load() - before;
  state.counters["allocations_per_callback"] =
      benchmark::Counter(double(made) / double(state.iterations()));
  state.counters["realtime_factor"] = benchmark::Counter(
      double(kFrames) / kRate * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Callback<float>)->Name("callback_1024_frames_8ch/f32");
BENCHMARK(BM_Callback<std::int16_t>)->Name("callback_1024_frames_8ch/i16");

}  // namespace
