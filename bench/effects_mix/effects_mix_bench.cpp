// Mixing cost of the built-in immersive set: every effect sampled and spread over the 8 channels
// of the seat, frame by frame, as the audio callback does. Reports frames per second, the
// real-time factor at 48 kHz and the heap allocations per frame (which must stay 0).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

#include "effects/default_effect_sets.hpp"
#include "effects/deferred_work.hpp"
#include "effects/mix.hpp"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr std::uint32_t sample_rate = 48000;
constexpr std::size_t frames_per_block = 1024;

// Drives every effect of the set so that all oscillators run with a non-zero amplitude. What the
// updates record is never flushed: gear-shift pulses are never released, and the bench only
// needs them to start.
void bring_to_life(const effects::EffectList& set) {
  effects::DeferredWork deferred;
  telemetry::CarState state;
  state.rpm = 5200;
  state.gear = 3;
  state.abs = true;
  state.speed_kph = 140.0F;
  for (int n = 0; n < 10; ++n) {
    const float bump = (n % 2 == 0 ? 1.0F : -1.0F) * 0.004F;
    state.wheels.front_left = {2.5F, 1.0F, bump};
    state.wheels.front_right = {1.5F, 3.0F, -bump};
    state.wheels.rear_left = {4.0F, 0.5F, bump};
    state.wheels.rear_right = {0.9F, 7.0F, -bump};
    deferred.reserve(set.size());
    for (const auto& effect : set) effect->update(state, deferred);
  }
}

void BM_ImmersiveSetMix8Channels(benchmark::State& bench) {
  const effects::EffectList set = effects::default_effect_set(
      telemetry::Game::AssettoCorsa, effects::Immersive{}, sample_rate, 0.8F, 0.8F);
  bring_to_life(set);
  std::array<float, 8> mix{};
  float sink = 0.0F;

  const std::size_t allocations_before = allocations.load();
  for (auto _ : bench) {
    for (std::size_t frame = 0; frame < frames_per_block; ++frame) {
      mix.fill(0.0F);
      effects::mix_frame(set, effects::SeatKind::EightChannelSeat, mix);
      sink += mix[0] + mix[7];
    }
    benchmark::DoNotOptimize(sink);
  }
  const std::size_t allocated = allocations.load() - allocations_before;

  const auto frames = static_cast<double>(bench.iterations() * frames_per_block);
  bench.SetItemsProcessed(static_cast<std::int64_t>(frames));
  bench.counters["effects"] = static_cast<double>(set.size());
  bench.counters["realtime_x"] =
      benchmark::Counter(frames / sample_rate, benchmark::Counter::kIsRate);
  bench.counters["allocs_per_frame"] = static_cast<double>(allocated) / frames;
  if (allocated != 0) bench.SkipWithError("the mix allocated on the heap");
}
BENCHMARK(BM_ImmersiveSetMix8Channels);

}  // namespace
