// In-process latency from a car state's broadcast to the first output frame that carries its
// change: the effect manager's effects thread and stream run on a scripted device that renders
// one buffer per buffer period. The change is ABS switching on (a silent ABS effect becomes
// audible at its oscillator's next zero crossing, which is part of the measured time). A frame's
// time is the start of its buffer's callback plus its position in the buffer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "effect_manager_rig.hpp"
#include "effects/abs_effect.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRate = 48000;

struct FirstSound {
  std::mutex mutex;
  std::condition_variable heard;
  bool armed = false;
  std::optional<Clock::time_point> at;
};

void BM_BroadcastToOutput(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  bench::EffectManagerRig rig(kRate, frames);
  auto& [host, telemetry, seat, manager] = rig;
  FirstSound first;
  host->set_paced([&](std::span<const std::byte> bytes, Clock::time_point started) {
    const std::span<const float> samples(reinterpret_cast<const float*>(bytes.data()),
                                         bytes.size() / sizeof(float));
    std::lock_guard lock(first.mutex);
    if (!first.armed || first.at) return;
    for (std::size_t i = 0; i < samples.size(); i += 8) {
      if (samples[i] != 0.0F) {
        first.at = started + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(double(i / 8) / kRate));
        first.heard.notify_all();
        return;
      }
    }
  });

  std::vector<double> latencies;
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> phase(0.0, double(frames) / kRate);
  for (auto _ : state) {
    state.PauseTiming();
    effects::EffectList list;
    list.push_back(std::make_unique<effects::Abs>(
        effects::ZoneList{{effects::SeatZone::SeatFrontLeft, 1.0F}}, 1.0F, 1.0F, 1.0F, kRate));
    manager.stop_playback();
    manager.replace_effects(std::move(list), std::nullopt);
    {
      std::lock_guard lock(first.mutex);
      first.armed = true;
      first.at.reset();
    }
    if (!manager.start_playback(seat)) state.SkipWithError("no stream");
    std::this_thread::sleep_for(std::chrono::milliseconds(30) +
                                std::chrono::duration<double>(phase(random)));
    state.ResumeTiming();

    telemetry::CarState car;
    car.abs = true;
    const auto sent = Clock::now();
    telemetry.send(car);
    std::unique_lock lock(first.mutex);
    first.heard.wait_for(lock, std::chrono::seconds(2), [&] { return first.at.has_value(); });
    const double seconds = first.at ? std::chrono::duration<double>(*first.at - sent).count() : 2.0;
    first.armed = false;
    lock.unlock();
    latencies.push_back(seconds);
    state.SetIterationTime(std::max(seconds, 0.0));
  }
  manager.stop_playback();
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies[std::min(latencies.size() - 1, std::size_t(q * double(latencies.size())))];
  };
  state.counters["median_ms"] = at(0.5) * 1000.0;
  state.counters["p99_ms"] = at(0.99) * 1000.0;
  state.counters["max_ms"] = latencies.back() * 1000.0;
}

BENCHMARK(BM_BroadcastToOutput)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
