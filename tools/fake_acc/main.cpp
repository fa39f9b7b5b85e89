// Plays the game's side of the ACC and AC Evo pages for tests and demos: creates the three pages,
// writes the physics page at the game's rate (ACC: about 300 Hz) and the graphics page at a lower
// one, from a scripted drive or a recording, until stopped (SIGINT, SIGTERM) or --seconds pass.
// With --steps N the car stands and starts its engine N times (fake_common/step_mode.hpp): each
// start is written to the physics page at once, outside the page's rate, and noted on standard
// output as "step NANOSECONDS".
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "acc_game_pages.hpp"
#include "drive.hpp"
#include "fake_common/drive_options.hpp"
#include "fake_common/paced_loop.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/start_up.hpp"
#include "fake_common/stop_signal.hpp"

namespace {

using Clock = fake_common::StepMode::Clock;

constexpr std::string_view usage =
    "usage: fake_acc [--variant acc|evo] [--drive lap|steady] [--recording FILE.jsonl.gz]\n"
    "                [--car-index N] [--status N] [--rate HZ] [--graphics-rate HZ]\n"
    "                [--prefix P] [--seconds S] [--steps N]\n"
    "Pages: Local\\<P>acpmf_physics, Local\\<P>acpmf_graphics, Local\\<P>acpmf_static\n";

struct Options {
  bool ac_evo = false;
  std::int32_t car_index = 2;
  std::optional<std::int32_t> status;
  double graphics_rate = 60;
  std::string prefix;
  fake_common::DriveOptions drive{300};
};

bool valid_rate(double rate) { return rate > 0 && rate <= 10000; }

std::optional<Options> parse(int argc, char** argv) {
  return fake_common::parse_options<Options>(
      argc, argv, usage, [](Options& o, std::string_view flag, std::string_view value) {
        if (flag == "--variant") {
          o.ac_evo = value == "evo";
          return value == "acc" || value == "evo";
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
        if (flag == "--graphics-rate") {
          return fake_common::parse_number(value, o.graphics_rate) && valid_rate(o.graphics_rate);
        }
        if (flag == "--prefix") {
          o.prefix = value;
          return true;
        }
        return fake_common::take_drive_flag(flag, value, o.drive) &&
               (flag != "--rate" || valid_rate(o.drive.rate));
      });
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) return 2;
  const auto& drive = options->drive;
  std::optional<fake_acc::RecordingFeed> recording;
  const auto load = [&](const std::string& path) {
    return fake_acc::RecordingFeed::load(path, options->car_index);
  };
  if (!fake_common::load_recording("fake_acc", drive.recording, load, recording)) return 1;
  fake_common::stop_on_signals();

  const auto names = fake_acc::prefixed_page_names(options->prefix);
  fake_acc::GamePages pages(names);
  // ACC publishes its shared-memory version and drives with status 2 (live); AC Evo leaves the
  // version empty and its status outside 1..3.
  pages.write_static(options->ac_evo ? u"" : u"1.9");
  const std::int32_t status = options->status.value_or(options->ac_evo ? 0 : 2);

  // The physics page is written at every turn of the loop, the graphics page at its own rate.
  const auto graphics_period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / options->graphics_rate));
  std::int32_t physics_id = 0;
  std::int32_t graphics_id = 0;
  auto next_graphics = Clock::now();
  std::printf("fake_acc: publishing %s pages %s, %s, %s\n", options->ac_evo ? "AC Evo" : "ACC",
              names.physics.c_str(), names.graphics.c_str(), names.static_page.c_str());
  std::fflush(stdout);

  fake_common::run_paced(
      drive.rate, drive.seconds, drive.steps, [&](const fake_common::Turn& turn) {
        fake_acc::Sample sample =
            turn.steps     ? fake_acc::standing_sample(turn.steps->rpm(), options->car_index)
            : recording    ? recording->at(turn.seconds)
            : drive.steady ? fake_acc::steady_sample()
                           : fake_acc::scripted_sample(turn.seconds);
        if (turn.now >= next_graphics) {
          pages.write_graphics({.packet_id = ++graphics_id,
                                .status = status,
                                .completed_laps = sample.completed_laps,
                                .car_index = sample.car_index});
          next_graphics += graphics_period;
        }
        sample.physics.packet_id = ++physics_id;
        const auto written = Clock::now();
        pages.write_physics(sample.physics);
        return std::optional(written);
      });
  return 0;
}
