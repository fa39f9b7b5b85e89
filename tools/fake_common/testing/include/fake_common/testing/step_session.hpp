#pragma once

// What the fake games' step-mode tests check: the starts a fake game notes and the engine starts
// the provider broadcasts meanwhile.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fake_common/parse_number.hpp"
#include "fake_common/step_mode.hpp"
#include "fake_common/testing/child_process.hpp"
#include "telemetry/provider.hpp"

namespace fake_common::testing {

struct StepsSeen {
  std::vector<StepMode::Clock::time_point> noted;  // the instants the game printed
  // When this test read each noted line, on the same clock.
  std::vector<StepMode::Clock::time_point> read;
  std::size_t engine_starts = 0;         // car states going from 0 to StepMode::kStepRpm
  std::vector<std::int32_t> other_rpms;  // engine speeds that are neither
};

// Reads the game's output and the provider's broadcast side by side. It first waits for the
// engine to stop once (the game's first starts may come before the provider has found it), then
// counts the next `steps` starts on both sides, until the last one has come through and ended.
// The game must have more starts to make than `steps`.
inline StepsSeen watch_steps(ChildProcess& game, telemetry::TelemetryProvider::Receiver& receiver,
                             std::size_t steps) {
  using Clock = StepMode::Clock;
  StepsSeen seen;
  const auto give_up = Clock::now() + (steps + 2) * (StepMode::kStepHold + StepMode::kPauseMax) +
                       std::chrono::seconds(10);
  std::int32_t rpm = -1;
  std::optional<Clock::time_point> from;  // the first stop seen: a pause has begun
  while (Clock::now() < give_up) {
    if (from && seen.noted.size() == steps && seen.engine_starts >= steps && rpm == 0) break;
    if (from && seen.noted.size() < steps) {
      if (const auto line = game.read_line(std::chrono::milliseconds(2))) {
        long long nanoseconds = 0;
        if (line->starts_with("step ") &&
            parse_number(std::string_view(*line).substr(5), nanoseconds)) {
          const Clock::time_point noted{std::chrono::nanoseconds(nanoseconds)};
          if (noted > *from) {
            seen.noted.push_back(noted);
            seen.read.push_back(Clock::now());
          }
        }
      }
    }
    auto polled = receiver.recv_for(std::chrono::milliseconds(2));
    const auto* message = std::get_if<telemetry::TelemetryMessage>(&polled);
    const auto* car = message ? std::get_if<telemetry::CarState>(message) : nullptr;
    if (car == nullptr) continue;
    if (!from) {
      if (rpm == StepMode::kStepRpm && car->rpm == 0) from = Clock::now();
    } else if (car->rpm == StepMode::kStepRpm && rpm == 0) {
      ++seen.engine_starts;
    }
    if (car->rpm != 0 && car->rpm != StepMode::kStepRpm) seen.other_rpms.push_back(car->rpm);
    rpm = car->rpm;
  }
  return seen;
}

// Starts the fake game `command` with each step count it must refuse and checks that it prints
// its usage and ends with status 2; the counts it accepted, as text, or empty.
inline std::string accepted_bad_step_counts(const std::vector<std::string>& command) {
  std::string accepted;
  for (const char* steps : {"0", "-1", "1.5", "x", ""}) {
    auto arguments = command;
    arguments.insert(arguments.end(), {"--steps", steps});
    ChildProcess game(arguments);
    const int status = game.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 2)
      accepted += "\"" + std::string(steps) + "\" ";
  }
  return accepted;
}

// Checks what watch_steps saw for `steps` starts: each one noted on this clock before it was read,
// promptly, at the schedule's spacing, and each one reaching the provider as an engine start from
// a standing car.
// A loaded machine may wake the game or the reader late: the bounds on time allow for that
// generously (the bench measures the real figures); what they catch is a start noted on another
// clock, long after it happened, or far off the schedule.
inline std::string check_steps(const StepsSeen& seen, std::size_t steps) {
  constexpr auto kLateness = std::chrono::milliseconds(300);
  if (seen.noted.size() != steps) return "noted " + std::to_string(seen.noted.size()) + " starts";
  for (std::size_t i = 0; i < steps; ++i) {
    if (seen.noted[i] > seen.read[i] || seen.read[i] - seen.noted[i] > kLateness) {
      return "start " + std::to_string(i) + " was not noted on this clock as it happened";
    }
    if (i == 0) continue;
    const auto gap = seen.noted[i] - seen.noted[i - 1];
    if (gap < StepMode::kStepHold + StepMode::kPauseMin - kLateness ||
        gap > StepMode::kStepHold + StepMode::kPauseMax + kLateness) {
      return "start " + std::to_string(i) + " came off the schedule";
    }
  }
  // The game goes on starting its engine while the reader catches up, so a late reader may see
  // the start after the last noted one as well.
  if (seen.engine_starts < steps) {
    return "the provider saw " + std::to_string(seen.engine_starts) + " engine starts";
  }
  if (!seen.other_rpms.empty()) {
    return "the provider saw an engine speed of " + std::to_string(seen.other_rpms.front());
  }
  return {};
}

}  // namespace fake_common::testing
