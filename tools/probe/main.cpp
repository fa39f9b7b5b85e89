// drevane-probe: runs the telemetry provider with every live source (and, on request, a replay)
// and prints each broadcast message as one JSON line on standard output:
//   {"StartSession":{"game":"ACC","telemetry_version":0}}
//   {"CarState":{...}}
//   "StopSession"
// Standard output carries these lines only: logs (level filter from DREVANE_LOG), the seat
// search's findings and the effect library's other printed diagnostics go to standard error.
// SIGINT and SIGTERM end it cleanly: the stream is stopped and every thread joined.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/paths.hpp"
#include "app/seat_search.hpp"
#include "concurrency/thread.hpp"
#include "effects/effect_manager.hpp"
#include "logging/targets.hpp"
#include "platform/restart.hpp"
#include "platform/stop_signals.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/live_sources.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/replay.hpp"

namespace {

using namespace std::chrono_literals;
using telemetry::Clock;

constexpr std::string_view kUsage =
    "usage: drevane-probe [--replay PATH | --builtin NAME] [--messages N] [--seconds S] [--play]\n"
    "  --replay PATH   also replay the recording file PATH\n"
    "  --builtin NAME  also replay a built-in recording: ABS, ACC Game, Engine, Gearshift,\n"
    "                  Road Feel or WheelSlip\n"
    "  --messages N    end after N messages\n"
    "  --seconds S     end after S seconds\n"
    "  --play          also find the seat and play the effects on it\n";

// About 31 years: longer runs are ended by hand, and the end time stays within the clock's range.
constexpr double kLongestSeconds = 1e9;
// The pause between two searches for the seat, as set-up waits between two attempts.
constexpr auto kSearchRetry = 500ms;

struct Options {
  std::optional<std::string> replay_path;
  std::optional<std::string> builtin_name;
  std::optional<unsigned long> messages;
  std::optional<double> seconds;
  bool play = false;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--play") {
      options.play = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* value = argv[++i];
    char* end = nullptr;
    if (flag == "--replay") {
      options.replay_path = value;
    } else if (flag == "--builtin") {
      options.builtin_name = value;
    } else if (flag == "--messages") {
      options.messages = std::strtoul(value, &end, 10);
      if (*end != '\0' || *value == '-') return std::nullopt;
    } else if (flag == "--seconds") {
      options.seconds = std::strtod(value, &end);
      if (*end != '\0' || !std::isfinite(*options.seconds) || *options.seconds < 0 ||
          *options.seconds > kLongestSeconds) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (options.replay_path && options.builtin_name) return std::nullopt;
  return options;
}

std::optional<telemetry::StartReplayCommand> replay_command(const Options& options) {
  if (options.replay_path) {
    auto file = telemetry::open_replay_file(*options.replay_path);
    if (!file) {
      std::fprintf(stderr, "drevane-probe: cannot open %s: %s\n", options.replay_path->c_str(),
                   file.error().c_str());
      return std::nullopt;
    }
    return telemetry::StartReplayCommand{std::move(*file)};
  }
  const auto recording = telemetry::find_builtin_recording(*options.builtin_name + ".jsonl.gz");
  if (!recording) {
    std::fprintf(stderr, "drevane-probe: no built-in recording named \"%s\"\n",
                 options.builtin_name->c_str());
    return std::nullopt;
  }
  return telemetry::StartReplayCommand{
      telemetry::EmbeddedFile{recording->file_name, recording->bytes}};
}

void print(const telemetry::TelemetryMessage& message, std::string& line) {
  line.clear();
  if (const auto* start = std::get_if<telemetry::StartSession>(&message)) {
    line = "{\"StartSession\":" + telemetry::to_json(start->info) + "}";
  } else if (const auto* state = std::get_if<telemetry::CarState>(&message)) {
    line = "{\"CarState\":";
    telemetry::append_json(line, *state);
    line += '}';
  } else {
    line = "\"StopSession\"";
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// Waits for `duration` or until `stop` is requested; false when stopped.
bool pause(std::stop_token stop, std::chrono::milliseconds duration) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

struct FoundSeat {
  std::shared_ptr<platform::AudioHost> host;
  app::SeatSearchResult result;
};

// Searches the seat as set-up does until it is found: every failure is logged as "Setup failed:"
// and the search runs again 500 ms later. Empty when stopped first.
std::optional<FoundSeat> search_seat(std::stop_token stop) {
  logging::Target& log = logging::targets::app_lib;
  for (;;) {
    auto host = platform::default_audio_host();
    if (!host) {
      log->error("Setup failed: {}", host.error());
    } else if (auto found = app::find_seat(**host, std::cerr)) {
      return FoundSeat{*host, std::move(*found)};
    } else {
      log->error("Setup failed: {}", app::display(found.error()));
    }
    if (!pause(stop, kSearchRetry)) return std::nullopt;
  }
}

// Finds the seat and plays the effects on it until `stop`, driven as set-up does: the Assetto
// Corsa immersive set at gains 0.8, playing from the start.
void play_on_seat(std::stop_token stop, effects::TelemetryReceiver telemetry) {
  const auto found = search_seat(stop);
  if (!found) return;
  effects::AppHandle app{std::make_shared<concurrency::Slot<telemetry::Game>>(),
                         std::make_shared<analytics::LogAnalytics>(),
                         [] { return app::settings_path(); }, [] { platform::restart_program(); }};
  effects::EffectManager manager(found->result.seat, found->host, found->result.device,
                                 found->result.config, std::move(app), std::move(telemetry));
  logging::Target& log = logging::targets::app_lib;
  if (auto started = manager.start_playback(found->result.seat); !started) {
    log->error("Failed to start effects: {}", effects::debug(started.error()));
  } else {
    log->info("Started effects");
  }
  while (pause(stop, std::chrono::hours(1))) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  logging::init_from_environment();
  platform::install_stop_handlers();
  // What the effect library prints on standard output for the program's console (stream stops,
  // stream errors, the effect manager's call stack) goes to standard error here, beside the logs.
  std::cout.rdbuf(std::cerr.rdbuf());

  auto sources = telemetry::make_live_sources();
  telemetry::Replay replay = telemetry::build_replay();
  sources.push_back(std::move(replay.source));
  telemetry::TelemetryProvider provider(std::move(sources));
  auto receiver = provider.subscribe_telemetry();

  // With --play the seat is searched, and searched again until it is found, on a thread of its
  // own while the messages are printed.
  std::jthread player;
  if (options->play) {
    player = concurrency::start_thread(
        "seat", [telemetry = provider.subscribe_telemetry()](std::stop_token stop) mutable {
          play_on_seat(std::move(stop), std::move(telemetry));
        });
  }

  if (options->replay_path || options->builtin_name) {
    auto command = replay_command(*options);
    if (!command) return 1;
    if (auto sent = replay.controller.start_replay(std::move(*command)); !sent) {
      std::fprintf(stderr, "drevane-probe: %s\n", sent.error().c_str());
      return 1;
    }
  }

  const auto end =
      options->seconds
          ? std::optional(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(*options->seconds)))
          : std::nullopt;
  unsigned long printed = 0;
  std::string line;
  while ((!options->messages || printed < *options->messages) && !platform::stop_requested()) {
    Clock::duration wait = 100ms;
    if (end) {
      const auto now = Clock::now();
      if (now >= *end) break;
      wait = std::min(wait, *end - now);
    }
    auto polled = receiver.recv_for(wait);
    if (const auto* message = std::get_if<telemetry::TelemetryMessage>(&polled)) {
      print(*message, line);
      ++printed;
    } else if (const auto* lagged = std::get_if<concurrency::Lagged>(&polled)) {
      std::fprintf(stderr, "drevane-probe: fell behind, %llu message(s) lost\n",
                   static_cast<unsigned long long>(lagged->count));
    } else if (std::holds_alternative<concurrency::Closed>(polled)) {
      break;
    }
  }
  return 0;
}
