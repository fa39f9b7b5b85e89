// bench_whole_program: what the whole program costs the machine, measured next to the engine
// alone in the same run. Everything runs in private mount, network and IPC namespaces (so no
// other run's game, probe or program is heard, and nothing else needs the integration lock) with
// an X server (Xvfb) and a virtual seat (a private PulseAudio null sink) of its own:
// 1. start-up: drevane is started --starts times with one home folder (the first is a first
//    start) and timed from its start until its window is viewable and drawn;
// 2. the engine alone: `drevane-probe --play` with the fake ACC driving its lap (or --drive);
// 3. the program idle: drevane (under WebKitWebDriver, which only navigates) on its home page with
//    no game running;
// 4. the program playing: the same with the fake ACC driving its lap;
// 5. with --pages, every page of the program idle, one after another.
// For each stretch it prints the CPU time of every process of the program (drevane, WebKit's web
// and network processes), as a share of one core, their memory (RSS and PSS) at its end, and the
// dropouts the seat's monitor heard while playing (silences of 1 to 50 ms inside the sound).
//
//   bench_whole_program [--seconds S] [--minutes M] [--starts N] [--busy N] [--pages]
//                       [--page-seconds S] [--program PATH] [--drive lap|steady]
//
// --seconds: each stretch's length (default 60); --minutes: how long the program plays instead,
// with its memory read every minute; --busy: N threads spinning at normal priority from the end
// of the start-ups on, as a game would load the machine; --program: another build of drevane (a
// copy of an earlier one, to compare); --drive steady: the fake ACC holds 6000 rpm instead of
// driving its lap, so that the engine's tone never falls silent by itself and every silence heard
// is a dropout (a lap has quiet moments of its own, counted too). Needs root (for the namespaces).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fake_common/parse_number.hpp"
#include "platform/testing/private_home.hpp"
#include "private_namespaces.hpp"
#include "process_usage.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "shell_gtk/testing/webdriver.hpp"
#include "spawned.hpp"
#include "timed_capture.hpp"
#include "usage_table.hpp"
#include "virtual_display.hpp"
#include "window_watch.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using whole_program::Stretch;

constexpr std::string_view kUsage =
    "usage: bench_whole_program [--seconds S] [--minutes M] [--starts N] [--busy N] [--pages]\n"
    "                           [--page-seconds S] [--program PATH] [--drive lap|steady]\n";
constexpr std::uint32_t kSampleRate = 48000;
// Time for a newly started or newly navigated program to settle before a stretch is measured:
// longer than the connection badge's glow (three pulses of 2 s, again wherever the badge
// reappears).
constexpr auto kSettle = 7s;

// The program's pages, each as its own links reach it.
constexpr std::string_view kPages[] = {"/",
                                       "/on-boarding/",
                                       "/preset-manager/",
                                       "/effects/seat/",
                                       "/effects/back/",
                                       "/effects/tune-effect/seat/Engine",
                                       "/settings/",
                                       "/settings/shortcuts",
                                       "/support/",
                                       "/telemetry-recording/",
                                       "/graph/"};

struct Options {
  unsigned seconds = 60;
  unsigned minutes = 0;
  unsigned starts = 5;
  unsigned busy = 0;
  bool pages = false;
  unsigned page_seconds = 10;
  std::string program = DREVANE_PROGRAM;
  std::string drive = "lap";
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--pages") {
      options.pages = true;
      continue;
    }
    if (flag == "--program" && i + 1 < argc) {
      options.program = argv[++i];
      continue;
    }
    if (flag == "--drive" && i + 1 < argc) {
      options.drive = argv[++i];
      if (options.drive != "lap" && options.drive != "steady") {
        std::cerr << kUsage;
        return std::nullopt;
      }
      continue;
    }
    unsigned* target = flag == "--seconds"        ? &options.seconds
                       : flag == "--minutes"      ? &options.minutes
                       : flag == "--starts"       ? &options.starts
                       : flag == "--busy"         ? &options.busy
                       : flag == "--page-seconds" ? &options.page_seconds
                                                  : nullptr;
    if (target == nullptr || i + 1 == argc || !fake_common::parse_number(argv[++i], *target)) {
      std::cerr << kUsage;
      return std::nullopt;
    }
  }
  if (options.seconds == 0 || options.page_seconds == 0) {
    std::cerr << kUsage;
    return std::nullopt;
  }
  return options;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string first_line_with(const char* file, std::string_view start) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(start)) return line.substr(line.find(':') + 2);
  }
  return "?";
}

// N threads spinning at normal priority for as long as the object lives.
class BusyLoops {
 public:
  explicit BusyLoops(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([](std::stop_token stop) {
        std::uint64_t spins = 0;
        while (!stop.stop_requested()) spins = spins + 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
      });
    }
  }

 private:
  std::vector<std::jthread> threads_;
};

// Waits (bounded) until the seat's monitor hears a sound begin after `onsets_before` onsets.
bool wait_for_sound(const game_to_seat::TimedCapture& capture, std::size_t onsets_before) {
  const auto end = Clock::now() + 30s;
  while (capture.onsets().size() <= onsets_before && Clock::now() < end) {
    std::this_thread::sleep_for(100ms);
  }
  return capture.onsets().size() > onsets_before;
}

// Measures the tree of `root` over `length`: CPU over the whole, memory at its end.
Stretch measure(const std::string& title, pid_t root, std::chrono::seconds length) {
  const auto before = whole_program::process_tree(root, false);
  const auto start = Clock::now();
  std::this_thread::sleep_for(length);
  const auto after = whole_program::process_tree(root, true);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return whole_program::stretch_between(title, before, after, seconds);
}

struct Played {
  Stretch stretch;
  double dropouts_per_minute = 0;
  std::uint64_t dropouts = 0;
};

// Measures `root` playing for `length`, counting the monitor's dropouts meanwhile. With
// `per_minute`, the memory of each process is printed at the end of every minute.
Played measure_playing(const std::string& title, pid_t root, std::chrono::seconds length,
                       const game_to_seat::TimedCapture& capture, bool per_minute) {
  const auto dropouts_before = capture.dropouts();
  Played played;
  if (!per_minute) {
    played.stretch = measure(title, root, length);
  } else {
    const auto before = whole_program::process_tree(root, false);
    const auto start = Clock::now();
    std::printf(
        "\nMemory while playing, PSS in MiB (load average):\n\n| minute | processes | all |\n"
        "|---|---|---|\n");
    std::vector<whole_program::ProcessUsage> after;
    for (auto minute = 1; minute <= length.count() / 60; ++minute) {
      std::this_thread::sleep_until(start + std::chrono::minutes(minute));
      after = whole_program::process_tree(root, true);
      const auto reading = whole_program::stretch_between("", before, after, 1);
      std::string processes;
      for (const auto& [name, kib] : reading.pss_kib) {
        processes += name + " " + std::to_string(kib / 1024) + "; ";
      }
      std::printf("| %d | %s(load %s) | %llu |\n", minute, processes.c_str(),
                  load_average().c_str(),
                  static_cast<unsigned long long>(reading.total_pss_kib() / 1024));
      std::fflush(stdout);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    played.stretch = whole_program::stretch_between(title, before, after, seconds);
  }
  played.dropouts = capture.dropouts() - dropouts_before;
  played.dropouts_per_minute =
      static_cast<double>(played.dropouts) / (played.stretch.seconds / 60.0);
  return played;
}

// Start-ups: drevane started `count` times with one home, each timed until its window is drawn.
std::vector<double> time_start_ups(const std::string& program_path, unsigned count,
                                   const fs::path& log) {
  std::vector<double> seconds;
  for (unsigned i = 0; i < count; ++i) {
    const auto start = Clock::now();
    whole_program::Spawned program({program_path}, log);
    const auto drawn = whole_program::wait_for_drawn_window(program.pid(), 60s);
    if (!drawn) {
      std::cerr << "bench_whole_program: start " << i + 1 << " drew no window within 60 s\n";
      continue;
    }
    seconds.push_back(std::chrono::duration<double>(*drawn - start).count());
    // Lets it finish its set-up (and write its first files) before it is ended.
    std::this_thread::sleep_for(3s);
  }
  return seconds;
}

// drevane as WebKitWebDriver started it for `driver`: the descendant of this process of that name.
std::optional<pid_t> program_pid() {
  for (const auto& usage : whole_program::process_tree(getpid(), false)) {
    if (usage.name == "drevane") return usage.pid;
  }
  return std::nullopt;
}

std::expected<std::unique_ptr<shell_gtk::testing::WebDriver>, std::string> start_driven(
    const std::string& program, const fs::path& log) {
  auto started = shell_gtk::testing::WebDriver::start_logged(program, {"--automation"}, log);
  if (!started) return std::unexpected(started.error());
  auto& driver = **started;
  if (const auto loaded = driver.wait_for(
          "return document.readyState === 'complete' && !!window.__DREVANE__;", 60s);
      !loaded) {
    return std::unexpected("the page never loaded: " + loaded.error());
  }
  return started;
}

// Goes to `path` as the page's own links do, and waits until the router is there.
bool go_to(shell_gtk::testing::WebDriver& driver, std::string_view path) {
  const auto pushed = driver.execute(R"JS(
    const index = (window.history.state?.__TSR_index ?? 0) + 1;
    window.history.pushState({ __TSR_index: index, __TSR_key: 'b' + index, key: 'b' + index },
                             '', arguments[0]);
    return true;
  )JS",
                                     {path});
  if (!pushed) return false;
  const std::string arrived =
      "return window.location.pathname === " + nlohmann::json(path).dump() + ";";
  return driver.wait_for(arrived, 10s).has_value();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print_goal(const char* what, double ratio, double goal) {
  std::printf("- %s: %.2f × the probe playing (goal at most %.1f): %s\n", what, ratio, goal,
              ratio <= goal ? "met" : "NOT met");
}

int run(const Options& options) {
  if (const auto entered = whole_program::enter_private_namespaces(); !entered) {
    std::cerr << "bench_whole_program: " << entered.error() << "\n";
    return 1;
  }
  std::printf("bench_whole_program on %ld cores (%s), load average at the start %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), first_line_with("/proc/cpuinfo", "model name").c_str(),
              load_average().c_str());
  std::fflush(stdout);

  const fs::path folder =
      fs::temp_directory_path() / ("drevane-whole-program-" + std::to_string(getpid()));
  fs::remove_all(folder);
  platform::testing::use_private_home(folder / "home");
  const fs::path log = folder / "drevane.log";
  setenv("DREVANE_LOG", "warn", 1);

  e2e::VirtualDisplay display;
  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  game_to_seat::TimedCapture capture(seat.sink(), seat.channels(), seat.channel_map(), kSampleRate);
  // An idle null sink stalls its clients for a while: let the capture run first.
  std::this_thread::sleep_for(2s);

  const auto start_ups = time_start_ups(options.program, options.starts, log);
  if (!start_ups.empty()) {
    std::printf("\nStart-up to a drawn window: first start %.2f s", start_ups.front());
    if (start_ups.size() > 1) {
      const std::vector<double> later(start_ups.begin() + 1, start_ups.end());
      std::printf(", later starts median %.2f s (max %.2f s, %zu starts)", median(later),
                  *std::max_element(later.begin(), later.end()), later.size());
    }
    std::printf(" (load %s)\n", load_average().c_str());
    std::fflush(stdout);
  }

  BusyLoops busy(options.busy);
  if (options.busy > 0) std::printf("%u busy threads from here on\n", options.busy);
  const auto length = std::chrono::seconds(options.seconds);
  const std::vector<std::string> game{FAKE_ACC, "--drive", options.drive};

  Played probe;
  {
    std::printf("measuring the probe playing (load %s)\n", load_average().c_str());
    std::fflush(stdout);
    whole_program::Spawned fake(game, log);
    const auto onsets = capture.onsets().size();
    whole_program::Spawned engine({DREVANE_PROBE, "--play"}, folder / "probe.log");
    if (!wait_for_sound(capture, onsets)) {
      std::cerr << "bench_whole_program: the probe never played (see " << folder << ")\n";
      return 1;
    }
    std::this_thread::sleep_for(kSettle);
    probe = measure_playing("probe playing", engine.pid(), length, capture, false);
  }

  auto driver = start_driven(options.program, log);
  if (!driver) {
    std::cerr << "bench_whole_program: " << driver.error() << "\n";
    return 1;
  }
  const auto program = program_pid();
  if (!program) {
    std::cerr << "bench_whole_program: WebKitWebDriver started no drevane\n";
    return 1;
  }
  // The home page, not the tour of a first start.
  go_to(**driver, "/");
  std::printf("measuring the program idle (load %s)\n", load_average().c_str());
  std::fflush(stdout);
  std::this_thread::sleep_for(kSettle);
  const Stretch idle = measure("program idle", *program, length);

  Played playing;
  {
    std::printf("measuring the program playing (load %s)\n", load_average().c_str());
    std::fflush(stdout);
    const auto onsets = capture.onsets().size();
    whole_program::Spawned fake(game, log);
    if (!wait_for_sound(capture, onsets)) {
      std::cerr << "bench_whole_program: the program never played (see " << folder << ")\n";
      return 1;
    }
    std::this_thread::sleep_for(kSettle);
    const auto play_length = options.minutes > 0 ? std::chrono::minutes(options.minutes) : length;
    playing = measure_playing("program playing", *program,
                              std::chrono::duration_cast<std::chrono::seconds>(play_length),
                              capture, options.minutes > 0);
  }

  std::vector<Stretch> pages;
  if (options.pages) {
    for (const auto page : kPages) {
      std::printf("measuring the page %s idle (load %s)\n", std::string(page).c_str(),
                  load_average().c_str());
      std::fflush(stdout);
      go_to(**driver, page);
      std::this_thread::sleep_for(kSettle);
      pages.push_back(
          measure(std::string(page), *program, std::chrono::seconds(options.page_seconds)));
    }
  }
  driver->reset();

  const std::vector<Stretch> stretches{probe.stretch, idle, playing.stretch};
  std::printf("\nCPU, share of one core (%u s per stretch%s):\n\n%s", options.seconds,
              options.minutes > 0 ? ", playing longer" : "",
              whole_program::cpu_table(stretches).c_str());
  std::printf("\nMemory at the end of each stretch, RSS / PSS in MiB:\n\n%s",
              whole_program::memory_table(stretches).c_str());
  std::printf("\nDropouts heard: probe %llu (%.1f a minute), program %llu (%.1f a minute)\n",
              static_cast<unsigned long long>(probe.dropouts), probe.dropouts_per_minute,
              static_cast<unsigned long long>(playing.dropouts), playing.dropouts_per_minute);
  const double engine = probe.stretch.total_cores();
  std::printf("\nGoals, as ratios within this run:\n");
  print_goal("the program playing", playing.stretch.total_cores() / engine, 1.5);
  print_goal("the program idle", idle.total_cores() / engine, 0.5);
  if (!pages.empty()) {
    std::printf("\nEvery page idle, no game (%u s each):\n\n%s", options.page_seconds,
                whole_program::rows_table("page", pages).c_str());
  }
  std::printf("\nload average at the end %s\n", load_average().c_str());
  std::fflush(stdout);
  // WebKit's processes may still be writing their caches into the home folder as they end.
  std::error_code removal;
  for (int attempt = 0; attempt < 10 && fs::exists(folder); ++attempt) {
    fs::remove_all(folder, removal);
    if (removal) std::this_thread::sleep_for(200ms);
  }
  if (removal)
    std::cerr << "bench_whole_program: " << folder << " is left: " << removal.message() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) return 2;
  return run(*options);
}
