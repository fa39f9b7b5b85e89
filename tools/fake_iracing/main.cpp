// A stand-in for the game: publishes its shared-memory page, variable table, session info and
// data-valid signal at the game's rate, from a scripted drive or from a recording.
//
//   fake_iracing [--script drive|steady] [--recording FILE] [--rate HZ] [--duration SECONDS]
//                [--steps N]
//
// With --steps N the car stands and starts its engine N times (fake_common/step_mode.hpp): each
// start is published at once, outside the rate, and noted on standard output as
// "step NANOSECONDS".
// Runs until the duration or the recording ends, or until SIGINT/SIGTERM; the page and the
// signal are removed on exit.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "drive.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/step_mode.hpp"
#include "fake_common/stop_signal.hpp"
#include "gaugelet/iracing_page.hpp"
#include "recording_feed.hpp"
#include "shared_objects.hpp"

namespace {

struct Options {
  std::string script = "drive";
  std::optional<std::string> recording;
  double rate = 60.0;
  std::optional<double> duration;
  std::uint32_t steps = 0;  // 0: no step mode
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "fake_iracing: " << problem << "\n"
            << "usage: fake_iracing [--script drive|steady] [--recording FILE] [--rate HZ]"
               " [--duration SECONDS] [--steps N]\n";
  std::exit(2);
}

double positive_number(const std::string& text, const char* option) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::logic_error&) {
    usage(std::string(option) + " needs a number");
  }
  if (used != text.size() || !(value > 0)) usage(std::string(option) + " needs a positive number");
  return value;
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--script") {
      if (value != "drive" && value != "steady") usage("unknown script " + value);
      options.script = value;
    } else if (arg == "--recording") {
      options.recording = value;
    } else if (arg == "--rate") {
      options.rate = positive_number(value, "--rate");
    } else if (arg == "--duration") {
      options.duration = positive_number(value, "--duration");
    } else if (arg == "--steps") {
      if (!fake_common::parse_number(value, options.steps) || options.steps == 0) {
        usage("--steps needs a positive whole number");
      }
    } else {
      usage("unknown option " + arg);
    }
  }
  return options;
}

int run(const Options& options) {
  using namespace fake_iracing;
  using Clock = std::chrono::steady_clock;

  // Installed before the page exists, so that a signal never leaves the page behind.
  fake_common::stop_on_signals();

  std::optional<RecordingFeed> recording;
  if (options.recording) recording.emplace(*options.recording);

  const auto vars = published_variables();
  OwnedSharedMemory page(posix_object_name(gaugelet::kIRacingPageName),
                         PageWriter::page_size(vars));
  OwnedSemaphore event(posix_object_name(gaugelet::kIRacingEventName));
  PageWriter writer(page.bytes(), vars, static_cast<std::int32_t>(options.rate));
  writer.set_session_info(session_info_text());

  std::cout << "fake_iracing: publishing at " << options.rate << " Hz" << std::endl;

  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / options.rate));
  const Clock::time_point start = Clock::now();
  Clock::time_point next = start;
  std::optional<fake_common::StepMode> steps;
  if (options.steps > 0) steps.emplace(options.steps, start, std::random_device{}());
  while (!fake_common::stop_requested()) {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(next - start).count();
    if (options.duration && seconds >= *options.duration) break;
    const bool stepped = steps && steps->advance(now);
    Sample sample;
    if (steps) {
      telemetry::CarState standing;
      standing.rpm = steps->rpm();
      sample = sample_from_car_state(standing);
    } else if (recording) {
      const auto state = recording->at(seconds);
      if (!state) break;
      sample = sample_from_car_state(*state);
    } else {
      sample = options.script == "steady" ? steady_drive() : scripted_drive(seconds);
    }
    sample["SessionTime"] = seconds;
    const auto published = Clock::now();
    writer.publish(sample);
    event.post();
    if (stepped) fake_common::note_step(published);
    if (now >= next) next += period;
    std::this_thread::sleep_until(steps ? std::min(next, steps->next_change()) : next);
  }

  writer.set_connected(false);
  event.post();
  std::cout << "fake_iracing: stopped after " << writer.tick() << " samples" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::cerr << "fake_iracing: " << error.what() << "\n";
    return 1;
  }
}
