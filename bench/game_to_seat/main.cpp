// bench_game_to_seat: how long a game's change takes to reach the seat, measured at the seat's
// output. For each game kind a fake game from tools/ runs in step mode: the car stands with its
// engine off and starts it (0 → 6000 rpm) at random instants, 200–400 ms apart, so that the
// starts fall at random phases of the audio buffer cycle; it publishes each start at once and
// prints the instant. The real pipeline runs in this process as `drevane-probe --play` runs it
// (every live source, the telemetry provider, the effect manager with its effects thread and
// output stream, SDL over PulseAudio) on a virtual seat: a private PulseAudio daemon with the
// seat's null sink. The engine effect sounds from its first frame on, so the start's onset on the
// seat's monitor is the change arriving.
//
//   bench_game_to_seat [--games acc,ac,f1_24,iracing] [--steps N] [--buffers 512,16]
//
// For each game and buffer size it prints the latency from the change to its onset on the seat
// (median, 99th percentile, maximum) and the median of each stretch on the way: game to provider
// (the source's poll or receive, the provider's 8 ms limit on car states), provider to callback
// (the effects thread's update and the wait for the next audio callback) and callback to seat
// (SDL's and the sound server's buffers), and the dropouts heard meanwhile (silences of 1 to
// 50 ms inside the engine's tone: the stream ran dry).
//
// One clock. Every instant is a reading of CLOCK_MONOTONIC (std::chrono::steady_clock here, and
// the clock PulseAudio itself runs on):
// - the change: the fake game reads the clock just before it writes the page or sends the
//   datagram, in another process but on the same clock;
// - provider and callback: read in this process when the first car state with the engine running
//   is received from the provider's broadcast (beside the effects thread, which receives the same
//   message), and when the first audio callback whose buffer carries sound begins;
// - the seat: the monitor of the null sink is captured with the sound server's own client library
//   (parec gives no timing). When a chunk arrives, before it is dropped, the stream's read
//   position is the chunk's first frame, and pa_stream_get_latency gives, for that very instant,
//   how long ago the sink played that frame (negative when the sink has rendered it ahead of
//   playing it). So the chunk's first frame played at now − latency. The null sink plays in real
//   time on the same monotonic clock, so frame n of the capture plays at origin + n / 48000 s:
//   each chunk's stamp implies an origin, and a chunk is stamped with the median origin of the
//   last 64 chunks (about 160 ms), so that a reading taken late by the scheduler does not move an
//   onset. The null sink has no device behind it: its "played" is the instant a sound card would
//   start converting the frame (a real card adds its converter's delay, well under 1 ms on USB).
// Error of the alignment: the library interpolates the latency between timing reports it asks for
// every 100 ms, each corrected by its measured transport time. The program prints how far each
// chunk's own stamp lies from the median it is replaced with (measured: 0.01 ms at the median,
// 0.04–0.11 ms at p99), which bounds the random part. A fixed offset would not show there; the
// smallest callback-to-seat time bounds it, since a sound cannot reach the seat before its
// callback began: −0.6 ms on a run at 512 and 16 frames. When the server drops captured frames
// (seen with the machine loaded to four times its cores) the median needs up to half a window to
// follow, and stamps in that time can be off by a few milliseconds (−5.5 ms was the bound on such
// a run). The change's stamp is taken within microseconds of the write, and the onset is found to
// the frame (21 µs): the engine's first sample is already above the threshold.
#include <stdlib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/seat_search.hpp"
#include "concurrency/thread.hpp"
#include "effects/effect_manager.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/start_up.hpp"
#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/provider_session.hpp"
#include "logging/log.hpp"
#include "onsets.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "stamping_audio_host.hpp"
#include "telemetry/live_sources.hpp"
#include "telemetry/provider.hpp"
#include "timed_capture.hpp"

namespace {

using namespace std::chrono_literals;
using game_to_seat::Clock;
using game_to_seat::Summary;

constexpr std::string_view kUsage =
    "usage: bench_game_to_seat [--games acc,ac,f1_24,iracing] [--steps N] [--buffers 512,16]\n"
    "  --games    the game kinds to measure, in order (default: all four)\n"
    "  --steps    engine starts measured per game and buffer size (default: 200)\n"
    "  --buffers  the output buffer sizes in frames (default: 512, the program's, and 16)\n";

constexpr std::uint32_t kSampleRate = 48000;
// The seat reports no buffer-size range through SDL over PulseAudio, and every size tried down to
// this one opened and played.
constexpr std::uint32_t kSmallestBuffer = 16;
// Starts the fake game makes beyond those measured: the ones before the session settles are
// skipped.
constexpr std::uint32_t kSpareSteps = 40;
// After the session starts, the first car states may still be on their way.
constexpr auto kSettle = 500ms;
// An onset stamped this much before its change is still taken (and shows as a negative latency):
// it is the clock alignment's error, not a sound from before the change.
constexpr auto kAlignmentSlack = 5ms;
// A change with no onset within this time is counted as missed.
constexpr auto kLongestLatency = 300ms;

struct Game {
  std::string name;  // as --games names it
  telemetry::Game game;
  std::vector<std::string> fake;  // the fake game's command line without --steps
};

struct Options {
  std::vector<std::string> games{"acc", "ac", "f1_24", "iracing"};
  std::uint32_t steps = 200;
  std::vector<std::uint32_t> buffers{effects::EffectManager::kDefaultBufferFrames, kSmallestBuffer};
};

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const auto comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return parts;
}

std::optional<Options> parse(int argc, char** argv) {
  return fake_common::parse_options<Options>(
      argc, argv, kUsage, [](Options& o, std::string_view flag, std::string_view value) {
        if (flag == "--games") {
          o.games = split(value);
          return !o.games.empty();
        }
        if (flag == "--steps") return fake_common::parse_number(value, o.steps) && o.steps > 0;
        if (flag == "--buffers") {
          o.buffers.clear();
          for (const auto& part : split(value)) {
            std::uint32_t frames = 0;
            if (!fake_common::parse_number(part, frames) || frames == 0 || frames > 0xFFFF) {
              return false;
            }
            o.buffers.push_back(frames);
          }
          return !o.buffers.empty();
        }
        return false;
      });
}

std::optional<Game> game_named(const std::string& name, const std::filesystem::path& documents) {
  if (name == "acc") return Game{name, telemetry::Game::AssettoCorsaCompetizione, {FAKE_ACC_PATH}};
  if (name == "ac") return Game{name, telemetry::Game::AssettoCorsa, {FAKE_AC_PATH}};
  if (name == "f1_24") {
    // A port of its own, which the game writes into the settings the source reads: no other
    // program on the machine hears this game.
    return Game{name,
                telemetry::Game::F1_24,
                {FAKE_F1_24_PATH, "--documents", documents.string(), "--port",
                 std::to_string(fake_common::testing::free_port())}};
  }
  if (name == "iracing") return Game{name, telemetry::Game::IRacing, {FAKE_IRACING_PATH}};
  return std::nullopt;
}

// Follows the provider's broadcast: which session runs, and when each engine start arrived.
class ProviderWatch {
 public:
  explicit ProviderWatch(telemetry::TelemetryProvider::Receiver receiver)
      : thread_(concurrency::start_thread(
            "provider watch", [this, receiver = std::move(receiver)](std::stop_token stop) mutable {
              run(stop, receiver);
            })) {}

  // Waits until a session of `game` runs (true) or stops (false), or the time passes.
  bool wait_for_session(telemetry::Game game, bool running, Clock::duration timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return running ? session_ == game : !session_.has_value(); });
  }
  std::vector<Clock::time_point> engine_starts() const {
    std::lock_guard lock(mutex_);
    return engine_starts_;
  }

 private:
  void run(std::stop_token stop, telemetry::TelemetryProvider::Receiver& receiver) {
    bool running = false;
    while (!stop.stop_requested()) {
      auto polled = receiver.recv_for(50ms);
      const auto at = Clock::now();
      const auto* message = std::get_if<telemetry::TelemetryMessage>(&polled);
      if (message == nullptr) continue;
      std::lock_guard lock(mutex_);
      if (const auto* car = std::get_if<telemetry::CarState>(message)) {
        if (car->rpm > 0 && !running) engine_starts_.push_back(at);
        running = car->rpm > 0;
      } else if (const auto* start = std::get_if<telemetry::StartSession>(message)) {
        session_ = start->info.game;
        running = false;
      } else {
        session_.reset();
      }
      changed_.notify_all();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<telemetry::Game> session_;
  std::vector<Clock::time_point> engine_starts_;
  std::jthread thread_;
};

struct Row {
  std::string game;
  std::uint32_t buffer = 0;
  std::size_t missed = 0;
  std::uint64_t dropouts = 0;
  Summary total;
  Summary to_provider;
  Summary to_callback;
  Summary to_seat;
  double least_to_seat = 0;  // the smallest callback-to-seat time, in ms
};

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The change instants the fake game printed, read until `wanted` of them fall after `from` or
// the game stops printing.
std::vector<Clock::time_point> read_changes(fake_common::testing::ChildProcess& fake,
                                            Clock::time_point from, std::uint32_t wanted) {
  std::vector<Clock::time_point> changes;
  while (changes.size() < wanted) {
    const auto line = fake.read_line(5s);
    if (!line) break;
    long long nanoseconds = 0;
    if (!line->starts_with("step ") ||
        !fake_common::parse_number(std::string_view(*line).substr(5), nanoseconds)) {
      continue;
    }
    const Clock::time_point at{std::chrono::nanoseconds(nanoseconds)};
    if (at >= from) changes.push_back(at);
  }
  return changes;
}

struct Sources {
  const ProviderWatch& provider;
  const game_to_seat::StampingAudioHost& host;
  const game_to_seat::TimedCapture& capture;
};

Row analyse(const Game& game, std::uint32_t buffer, const std::vector<Clock::time_point>& changes,
            const Sources& sources) {
  const auto received = sources.provider.engine_starts();
  const auto callbacks = sources.host.sound_starts();
  const auto onsets = sources.capture.onsets();
  std::vector<double> total, to_provider, to_callback, to_seat;
  Row row;
  row.game = game.name;
  row.buffer = buffer;
  for (const auto change : changes) {
    const auto until = change + kLongestLatency;
    const auto seat = game_to_seat::first_within(onsets, change - kAlignmentSlack, until);
    if (!seat) {
      ++row.missed;
      continue;
    }
    total.push_back(milliseconds(*seat - change));
    const auto provider = game_to_seat::first_within(received, change, until);
    const auto callback = game_to_seat::first_within(callbacks, change, until);
    if (provider && callback) {
      to_provider.push_back(milliseconds(*provider - change));
      to_callback.push_back(milliseconds(*callback - *provider));
      to_seat.push_back(milliseconds(*seat - *callback));
    }
  }
  row.total = game_to_seat::summarize(total);
  row.to_provider = game_to_seat::summarize(to_provider);
  row.to_callback = game_to_seat::summarize(to_callback);
  row.to_seat = game_to_seat::summarize(to_seat);
  if (!to_seat.empty()) row.least_to_seat = *std::min_element(to_seat.begin(), to_seat.end());
  return row;
}

std::optional<Row> measure(const Game& game, std::uint32_t buffer, std::uint32_t steps,
                           ProviderWatch& provider, const Sources& sources) {
  auto command = game.fake;
  command.insert(command.end(), {"--steps", std::to_string(steps + kSpareSteps)});
  fake_common::testing::ChildProcess fake(command);
  if (!provider.wait_for_session(game.game, true, 20s)) {
    std::cerr << "bench_game_to_seat: no " << game.name << " session within 20 s\n";
    return std::nullopt;
  }
  const auto dropouts_before = sources.capture.dropouts();
  const auto changes = read_changes(fake, Clock::now() + kSettle, steps);
  std::this_thread::sleep_for(kLongestLatency + 100ms);
  const auto dropouts = sources.capture.dropouts() - dropouts_before;
  fake.stop();
  if (!provider.wait_for_session(game.game, false, 10s)) {
    std::cerr << "bench_game_to_seat: the " << game.name << " session did not end\n";
  }
  auto row = analyse(game, buffer, changes, sources);
  row.dropouts = dropouts;
  return row;
}

std::string first_line_with(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key)) {
      const auto colon = line.find(':');
      return colon == std::string::npos ? line : line.substr(colon + 2);
    }
  }
  return "unknown";
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void print_row(const Row& row) {
  const auto figure = [](const Summary& summary) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f", summary.median, summary.p99,
                  summary.max);
    return std::string(text);
  };
  std::printf("| %s | %u (%.1f ms) | %zu | %zu | %llu | %s | %.1f | %.1f | %.1f |\n",
              row.game.c_str(), row.buffer, 1000.0 * row.buffer / kSampleRate, row.total.count,
              row.missed, static_cast<unsigned long long>(row.dropouts), figure(row.total).c_str(),
              row.to_provider.median, row.to_callback.median, row.to_seat.median);
  std::fflush(stdout);
}

void print_alignment(const game_to_seat::TimedCapture& capture, double least_to_seat) {
  std::vector<double> jitter;
  for (const auto d : capture.stamp_jitter()) jitter.push_back(std::abs(milliseconds(d)));
  std::vector<double> latencies;
  for (const auto d : capture.reported_latencies()) latencies.push_back(milliseconds(d));
  const auto spread = game_to_seat::summarize(jitter);
  std::printf(
      "\ncapture stamps: %zu chunks, |own stamp - running median| median %.3f ms, p99 %.3f ms, "
      "max %.3f ms; smallest callback-to-seat time %.3f ms\n",
      spread.count, spread.median, spread.p99, spread.max, least_to_seat);
  if (!latencies.empty()) {
    const auto reported = game_to_seat::summarize(latencies);
    const auto low = *std::min_element(latencies.begin(), latencies.end());
    std::printf(
        "capture latency reported by the sound server: min %.3f ms, median %.3f ms, "
        "p99 %.3f ms, max %.3f ms\n",
        low, reported.median, reported.p99, reported.max);
  }
}

int run(const Options& options) {
  char folder[] = "/tmp/drevane-game-to-seat-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("bench_game_to_seat: mkdtemp");
    return 1;
  }
  const std::filesystem::path documents(folder);
  std::vector<Game> games;
  for (const auto& name : options.games) {
    auto game = game_named(name, documents);
    if (!game) {
      std::fprintf(stderr, "bench_game_to_seat: unknown game %s\n", name.c_str());
      return 2;
    }
    games.push_back(std::move(*game));
  }
  // The F1 24 source reads the game's settings from this Documents folder; the fake writes them.
  setenv("XDG_DOCUMENTS_DIR", folder, 1);
  setenv("DREVANE_LOG", "warn", 0);
  logging::init_from_environment();
  // What the effect library prints for the program's console goes to standard error, beside the
  // logs: standard output carries the figures only.
  std::cout.rdbuf(std::cerr.rdbuf());

  std::printf("machine: %ld cores, %s, load average at start %s\n", sysconf(_SC_NPROCESSORS_ONLN),
              first_line_with("/proc/cpuinfo", "model name").c_str(), load_average().c_str());
  std::fflush(stdout);

  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  game_to_seat::TimedCapture capture(seat.sink(), seat.channels(), seat.channel_map(), kSampleRate);
  // An idle null sink stalls its clients for a while: let the capture run first.
  std::this_thread::sleep_for(2s);

  telemetry::TelemetryProvider provider(telemetry::make_live_sources());
  ProviderWatch watch(provider.subscribe_telemetry());
  auto sdl = platform::default_audio_host();
  if (!sdl) {
    std::fprintf(stderr, "bench_game_to_seat: %s\n", sdl.error().c_str());
    return 1;
  }
  auto host = std::make_shared<game_to_seat::StampingAudioHost>(*sdl, 1 << 16);
  const auto found = app::find_seat(*host, std::cerr);
  if (!found) {
    std::fprintf(stderr, "bench_game_to_seat: %s\n", app::display(found.error()).c_str());
    return 1;
  }
  const Sources sources{watch, *host, capture};

  std::printf(
      "\n| game | buffer | steps | missed | dropouts | change to seat, ms: median / p99 / max | "
      "game to provider | provider to callback | callback to seat |\n"
      "|---|---|---|---|---|---|---|---|---|\n");
  int status = 0;
  double least_to_seat = 1e9;
  for (const auto buffer : options.buffers) {
    effects::AppHandle app{
        std::make_shared<concurrency::Slot<telemetry::Game>>(),
        std::make_shared<analytics::LogAnalytics>(),
        [&] {
          return std::expected<std::filesystem::path, std::string>(documents / "settings.json");
        },
        [] {}};
    effects::EffectManager manager(found->seat, host, found->device, found->config, std::move(app),
                                   provider.subscribe_telemetry(), buffer);
    if (auto started = manager.start_playback(found->seat); !started) {
      std::fprintf(stderr, "bench_game_to_seat: %s\n", effects::debug(started.error()).c_str());
      return 1;
    }
    for (const auto& game : games) {
      const auto row =
          measure(game, manager.stream_config().buffer_frames, options.steps, watch, sources);
      if (!row || row->total.count == 0) {
        status = 1;
        continue;
      }
      print_row(*row);
      least_to_seat = std::min(least_to_seat, row->least_to_seat);
    }
  }
  print_alignment(capture, least_to_seat);
  std::printf("load average at the end %s\n", load_average().c_str());
  std::filesystem::remove_all(documents);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) return 2;
  return run(*options);
}
