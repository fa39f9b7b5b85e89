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

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "drive.hpp"
#include "fake_common/paced_loop.hpp"
#include "fake_common/parse_number.hpp"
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

  // The drive's clock runs on the turns' due instants, so that a recording plays the same states
  // however late the loop wakes.
  fake_common::run_paced(options.rate, options.duration.value_or(0), options.steps,
                         [&](const fake_common::Turn& turn)
                             -> std::optional<fake_common::StepMode::Clock::time_point> {
                           Sample sample;
                           if (turn.steps) {
                             telemetry::CarState standing;
                             standing.rpm = turn.steps->rpm();
                             sample = sample_from_car_state(standing);
                           } else if (recording) {
                             const auto state = recording->at(turn.due_seconds);
                             if (!state) return std::nullopt;
                             sample = sample_from_car_state(*state);
                           } else {
                             sample = options.script == "steady" ? steady_drive()
                                                                 : scripted_drive(turn.due_seconds);
                           }
                           sample["SessionTime"] = turn.due_seconds;
                           const auto published = fake_common::StepMode::Clock::now();
                           writer.publish(sample);
                           event.post();
                           return published;
                         });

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
