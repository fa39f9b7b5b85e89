// Measures what the ACC and AC Evo polling loops cost while no game runs: CPU time of the
// process per second of wall time, printed as a share of one core.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "acc_game_pages.hpp"
#include "concurrency/thread.hpp"
#include "telemetry/sources/acc.hpp"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const auto names = fake_acc::prefixed_page_names("drevane_idle_cost_");
  auto acc = telemetry::make_acc_source(names);
  auto evo = telemetry::make_ac_evo_source(names);

  const double cpu_before = cpu_seconds();
  const auto wall_before = std::chrono::steady_clock::now();
  {
    const auto acc_loop = concurrency::start_thread(
        "poll-acc", [&](std::stop_token stop) { acc->poll(std::move(stop)); });
    const auto evo_loop = concurrency::start_thread(
        "poll-acevo", [&](std::stop_token stop) { evo->poll(std::move(stop)); });
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  const double cpu = cpu_seconds() - cpu_before;
  std::printf("idle search, 2 polling loops, %.1f s: %.4f s CPU = %.4f %% of one core\n", wall, cpu,
              100.0 * cpu / wall);
  return 0;
}
