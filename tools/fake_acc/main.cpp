// Plays the game's side of the ACC and AC Evo pages for tests and demos: creates the three pages,
// writes the physics page at the game's rate (ACC: about 300 Hz) and the graphics page at a lower
// one, from a scripted drive or a recording, until stopped (SIGINT, SIGTERM) or --seconds pass.
// With --steps N the car stands and starts its engine N times (fake_common/step_mode.hpp): each
// start is written to the physics page at once, outside the page's rate, and noted on standard
// output as "step NANOSECONDS".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "acc_game_pages.hpp"
#include "drive.hpp"
#include "fake_common/flags.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/step_mode.hpp"
#include "fake_common/stop_signal.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view usage =
    "usage: fake_acc [--variant acc|evo] [--drive lap|steady] [--recording FILE.jsonl.gz]\n"
    "                [--car-index N] [--status N] [--rate HZ] [--graphics-rate HZ]\n"
    "                [--prefix P] [--seconds S] [--steps N]\n"
    "Pages: Local\\<P>acpmf_physics, Local\\<P>acpmf_graphics, Local\\<P>acpmf_static\n";

struct Options {
  bool ac_evo = false;
  bool steady = false;
  std::string recording;
  std::int32_t car_index = 2;
  std::optional<std::int32_t> status;
  double rate = 300;
  double graphics_rate = 60;
  std::string prefix;
  double seconds = 0;       // 0: until stopped
  std::uint32_t steps = 0;  // 0: no step mode
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const auto take = [&](std::string_view flag, std::string_view value) {
    if (flag == "--variant") {
      const bool ok = value == "acc" || value == "evo";
      o.ac_evo = value == "evo";
      return ok;
    }
    if (flag == "--drive") {
      const bool ok = value == "lap" || value == "steady";
      o.steady = value == "steady";
      return ok;
    }
    if (flag == "--recording") {
      o.recording = value;
      return true;
    }
    if (flag == "--car-index") {
      return fake_common::parse_number(value, o.car_index);
    }
    if (flag == "--status") {
      std::int32_t status = 0;
      const bool ok = fake_common::parse_number(value, status);
      o.status = status;
      return ok;
    }
    if (flag == "--rate") {
      return fake_common::parse_number(value, o.rate) && o.rate > 0 && o.rate <= 10000;
    }
    if (flag == "--graphics-rate") {
      return fake_common::parse_number(value, o.graphics_rate) && o.graphics_rate > 0 &&
             o.graphics_rate <= 10000;
    }
    if (flag == "--prefix") {
      o.prefix = value;
      return true;
    }
    if (flag == "--seconds") {
      return fake_common::parse_number(value, o.seconds) && o.seconds >= 0;
    }
    if (flag == "--steps") {
      return fake_common::parse_number(value, o.steps) && o.steps > 0;
    }
    return false;
  };
  if (!fake_common::for_each_flag(argc, argv, take)) return std::nullopt;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::optional<fake_acc::RecordingFeed> recording;
  if (!options->recording.empty()) {
    auto loaded = fake_acc::RecordingFeed::load(options->recording, options->car_index);
    if (!loaded) {
      std::fprintf(stderr, "fake_acc: %s\n", loaded.error().c_str());
      return 1;
    }
    recording = std::move(*loaded);
  }
  fake_common::stop_on_signals();

  const auto names = fake_acc::prefixed_page_names(options->prefix);
  fake_acc::GamePages pages(names);
  // ACC publishes its shared-memory version and drives with status 2 (live); AC Evo leaves the
  // version empty and its status outside 1..3.
  pages.write_static(options->ac_evo ? u"" : u"1.9");
  const std::int32_t status = options->status.value_or(options->ac_evo ? 0 : 2);

  const auto start = Clock::now();
  const auto physics_period = std::chrono::duration<double>(1.0 / options->rate);
  const auto graphics_period = std::chrono::duration<double>(1.0 / options->graphics_rate);
  std::int32_t physics_id = 0;
  std::int32_t graphics_id = 0;
  auto next_graphics = start;
  auto next_physics = start;
  std::optional<fake_common::StepMode> steps;
  if (options->steps > 0) steps.emplace(options->steps, start, std::random_device{}());
  std::printf("fake_acc: publishing %s pages %s, %s, %s\n", options->ac_evo ? "AC Evo" : "ACC",
              names.physics.c_str(), names.graphics.c_str(), names.static_page.c_str());
  std::fflush(stdout);

  while (!fake_common::stop_requested()) {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    if (options->seconds > 0 && seconds >= options->seconds) break;
    const bool stepped = steps && steps->advance(now);
    fake_acc::Sample sample = steps ? fake_acc::standing_sample(steps->rpm(), options->car_index)
                              : recording       ? recording->at(seconds)
                              : options->steady ? fake_acc::steady_sample()
                                                : fake_acc::scripted_sample(seconds);
    if (now >= next_graphics) {
      pages.write_graphics({.packet_id = ++graphics_id,
                            .status = status,
                            .completed_laps = sample.completed_laps,
                            .car_index = sample.car_index});
      next_graphics += std::chrono::duration_cast<Clock::duration>(graphics_period);
    }
    sample.physics.packet_id = ++physics_id;
    const auto written = Clock::now();
    pages.write_physics(sample.physics);
    if (stepped) fake_common::note_step(written);
    if (now >= next_physics) {
      next_physics += std::chrono::duration_cast<Clock::duration>(physics_period);
    }
    std::this_thread::sleep_until(steps ? std::min(next_physics, steps->next_change())
                                        : next_physics);
  }
  return 0;
}
