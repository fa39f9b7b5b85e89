// How long one audio callback can be held up by the effects thread. The effect manager runs its
// real effects thread on the built-in immersive set; a feeder broadcasts car states at 300 Hz with
// the gear changing every time, so every update logs a gear shift and schedules its release.
// Standard error goes into a pipe drained by a deliberately slow reader, so that a log write
// blocks once the pipe is full. The callback renders one 256-frame buffer per buffer period, as a
// device would, and the time each call takes is recorded: the mean, p99.9 and max are reported.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <numeric>
#include <thread>
#include <vector>

#include "effect_manager_rig.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kFrames = 256;
constexpr auto kUpdatePeriod = std::chrono::microseconds(1'000'000 / 300);
// The reader takes this many bytes per pause: about 3 KB/s, well below what the log writes.
constexpr std::size_t kReaderChunk = 64;
constexpr auto kReaderPause = 20ms;

// Points standard error at a pipe whose reader drains it slowly; restores it when it goes.
class SlowStandardError {
 public:
  SlowStandardError() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    read_end_ = fds[0];
    reader_ = std::jthread([this](std::stop_token stop) {
      char chunk[kReaderChunk];
      while (!stop.stop_requested()) {
        if (::read(read_end_, chunk, sizeof chunk) <= 0) return;
        std::this_thread::sleep_for(kReaderPause);
      }
      while (::read(read_end_, chunk, sizeof chunk) > 0) {
      }
    });
  }
  ~SlowStandardError() {
    if (saved_ < 0) return;
    reader_.request_stop();
    ::dup2(saved_, STDERR_FILENO);  // the pipe's last writer goes: the reader sees its end
    ::close(saved_);
    reader_.join();
    ::close(read_end_);
  }

 private:
  int saved_ = -1;
  int read_end_ = -1;
  std::jthread reader_;
};

double percentile(std::vector<double> sorted, double q) {
  if (sorted.empty()) return 0;
  const auto index = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

void BM_CallbackBlockTime(benchmark::State& state) {
  const auto run_for = std::chrono::seconds(state.range(0));
  bench::EffectManagerRig rig(kRate, kFrames);
  auto& [host, telemetry, seat, manager] = rig;
  if (!manager.start_playback(seat)) {
    state.SkipWithError("no stream");
    return;
  }
  const auto stream = host->wait_for_stream(1, 5s);
  std::vector<std::byte> buffer(kFrames * 8 * sizeof(float));
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(kFrames) / kRate));

  std::vector<double> blocks_us;
  for (auto _ : state) {
    blocks_us.clear();
    SlowStandardError slow_stderr;
    std::jthread feeder([&](std::stop_token stop) {
      telemetry::CarState car;
      car.rpm = 5000;
      auto next = Clock::now();
      for (std::int32_t i = 0; !stop.stop_requested(); ++i) {
        car.gear = 1 + i % 6;
        telemetry.send(car);
        next += kUpdatePeriod;
        std::this_thread::sleep_until(next);
      }
    });
    const auto end = Clock::now() + run_for;
    auto next = Clock::now();
    while (Clock::now() < end) {
      const auto started = Clock::now();
      stream->render(buffer);
      blocks_us.push_back(
          std::chrono::duration<double, std::micro>(Clock::now() - started).count());
      next += period;
      std::this_thread::sleep_until(next);
    }
    feeder = {};
  }
  manager.stop_playback();

  std::sort(blocks_us.begin(), blocks_us.end());
  state.counters["callbacks"] = static_cast<double>(blocks_us.size());
  state.counters["mean_us"] = std::accumulate(blocks_us.begin(), blocks_us.end(), 0.0) /
                              static_cast<double>(blocks_us.size());
  state.counters["p99_9_us"] = percentile(blocks_us, 0.999);
  state.counters["max_us"] = blocks_us.empty() ? 0.0 : blocks_us.back();
}

BENCHMARK(BM_CallbackBlockTime)->Arg(15)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
