#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "concurrency/thread.hpp"
#include "platform/restart.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/tone.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/gzip_writer.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Printed {
  std::string text;  // without its line feed
  Clock::time_point at;
};

struct ProbeRun {
  std::vector<Printed> lines;
  int exit_code = -1;
};

// Runs the probe with `arguments` (already quoted for the shell) and timestamps each line it
// prints.
ProbeRun run_probe(const std::string& arguments) {
  const std::string command = std::string("'") + DREVANE_PROBE + "' " + arguments + " 2>/dev/null";
  ProbeRun run;
  std::FILE* out = ::popen(command.c_str(), "r");
  if (out == nullptr) {
    ADD_FAILURE() << "cannot start " << command;
    return run;
  }
  std::string line;
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    run.lines.push_back({line, Clock::now()});
    line.clear();
  }
  const int status = ::pclose(out);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

telemetry::CarState car_state_of(const std::string& printed) {
  const std::string prefix = "{\"CarState\":";
  EXPECT_TRUE(printed.starts_with(prefix) && printed.ends_with("}")) << printed;
  auto state = telemetry::car_state_from_json(
      std::string_view(printed).substr(prefix.size(), printed.size() - prefix.size() - 1));
  EXPECT_TRUE(state.has_value()) << printed;
  return state.value_or(telemetry::CarState{});
}

std::vector<telemetry::CarState> recording_states(std::span<const std::uint8_t> bytes) {
  telemetry::GzipLineReader reader(telemetry::memory_input(bytes));
  std::vector<telemetry::CarState> states;
  std::string line;
  reader.read_line(line);  // the session header
  while (reader.read_line(line).value_or(0) > 0)
    states.push_back(*telemetry::car_state_from_json(line));
  return states;
}

TEST(Probe, BuiltinEngineRecordingPlaysPacedLikeTheRecording) {
  const ProbeRun run = run_probe("--builtin Engine --messages 100");
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.lines.size(), 100u);
  EXPECT_EQ(run.lines[0].text, "{\"StartSession\":{\"game\":\"ACC\",\"telemetry_version\":0}}");

  // The first car state of a recording only proves it holds car states; the replay starts with
  // the second.
  const auto recorded =
      recording_states(telemetry::find_builtin_recording("Engine.jsonl.gz")->bytes);
  double recorded_ms = 0;
  for (std::size_t i = 1; i < run.lines.size(); ++i) {
    ASSERT_EQ(car_state_of(run.lines[i].text), recorded[i]) << "line " << i;
    if (i > 1) recorded_ms += recorded[i].ms_since_last_update;
  }
  EXPECT_GT(recorded.at(99).rpm, recorded.at(1).rpm);  // the engine climbs from idle

  const auto played =
      std::chrono::duration<double, std::milli>(run.lines.back().at - run.lines[1].at).count();
  EXPECT_GE(played, 0.9 * recorded_ms);
  EXPECT_LE(played, recorded_ms + 3000);
}

TEST(Probe, ReplaysAFileAndEndsAfterTheGivenTime) {
  const fs::path path = fs::temp_directory_path() /
                        ("drevane_probe_test_" + std::to_string(::getpid()) + ".jsonl.gz");
  telemetry::CarState state;
  state.ms_since_last_update = 20;
  std::string text = "{\"game\":\"F1 24\",\"telemetry_version\":2}\n";
  for (int rpm : {1, 2, 3}) {
    state.rpm = rpm;
    text += telemetry::to_json(state) + "\n";
  }
  {
    telemetry::GzipWriter writer(telemetry::UniqueFile(std::fopen(path.c_str(), "wb")), {});
    ASSERT_TRUE(writer.write(text).has_value());
    ASSERT_TRUE(writer.finish().has_value());
  }
  const Clock::time_point started = Clock::now();
  const ProbeRun run = run_probe("--replay '" + path.string() + "' --seconds 2.5");
  fs::remove(path);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GE(Clock::now() - started, 2s);
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[0].text, "{\"StartSession\":{\"game\":\"F1 24\",\"telemetry_version\":2}}");
  EXPECT_EQ(car_state_of(run.lines[1].text).rpm, 2);
  EXPECT_EQ(car_state_of(run.lines[2].text).rpm, 3);
  EXPECT_EQ(run.lines[3].text, "\"StopSession\"");
}

TEST(Probe, RefusesWhatItCannotRun) {
  const std::pair<std::string, int> cases[] = {
      {"--messages", 2},       {"--messages -1", 2},
      {"--seconds soon", 2},   {"--seconds inf", 2},
      {"--colour red", 2},     {"--builtin Engine --replay x.jsonl.gz", 2},
      {"--builtin engine", 1}, {"--replay /nonexistent/recording.jsonl.gz", 1},
  };
  for (const auto& [arguments, code] : cases) {
    const ProbeRun run = run_probe(arguments);
    EXPECT_EQ(run.exit_code, code) << arguments;
    EXPECT_TRUE(run.lines.empty()) << arguments;
  }
}

// The probe started in a process group of its own (so that a restarted probe, which stays in
// it, can be signalled too), with its standard output and error read apart. Every wait is
// bounded: letting go of it kills the whole group, and the readers stop even when some process
// still holds the other end of a pipe.
class RunningProbe {
 public:
  explicit RunningProbe(std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    arguments.insert(arguments.begin(), DREVANE_PROBE);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed =
        ::posix_spawn(&child_, DREVANE_PROBE, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (failed != 0) {
      ::close(out[0]);
      ::close(err[0]);
      throw std::runtime_error("the probe did not start");
    }
    group_ = child_;
    out_reader_ = read_all(out[0], out_);
    err_reader_ = read_all(err[0], err_);
  }
  ~RunningProbe() {
    ::kill(-group_, SIGKILL);
    if (child_ > 0) {
      concurrency::testing::eventually([&] { return ::waitpid(child_, nullptr, WNOHANG) != 0; });
    }
  }

  std::string out() const {
    std::lock_guard lock(mutex_);
    return out_;
  }
  std::string err() const {
    std::lock_guard lock(mutex_);
    return err_;
  }
  std::size_t count_in_err(std::string_view text) const {
    const std::string all = err();
    std::size_t count = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
    return count;
  }
  void signal_group(int signal) const { ::kill(-group_, signal); }
  pid_t pid() const { return child_; }
  // Waits for the first probe to end; its exit code, 128 + the signal that ended it, or -1 when
  // it did not end in time.
  int wait_for_exit() {
    const bool ended = concurrency::testing::eventually([&] {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) != child_) return false;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      child_ = -1;
      return true;
    });
    return ended ? code_ : -1;
  }
  // Waits until every probe of the group closed its output (the restarted ones included).
  bool outputs_closed() {
    return concurrency::testing::eventually([&] { return closed_ == 2; });
  }

 private:
  std::jthread read_all(int fd, std::string& into) {
    return concurrency::start_thread("probe output", [this, fd, &into](std::stop_token stop) {
      char chunk[4096];
      while (!stop.stop_requested()) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        std::lock_guard lock(mutex_);
        into.append(chunk, static_cast<std::size_t>(got));
      }
      ::close(fd);
      ++closed_;
    });
  }

  pid_t child_ = -1;
  pid_t group_ = -1;
  int code_ = -1;
  mutable std::mutex mutex_;
  std::string out_;
  std::string err_;
  std::atomic<int> closed_ = 0;
  std::jthread out_reader_;
  std::jthread err_reader_;
};

// Every line the probe printed on standard output is one JSON message.
void expect_json_lines_only(const std::string& out) {
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "unterminated last line";
    const std::string line = out.substr(start, end - start);
    EXPECT_TRUE(line.starts_with("{\"StartSession\":") || line.starts_with("{\"CarState\":") ||
                line == "\"StopSession\"")
        << line;
    start = end + 1;
  }
}

TEST(ProbeOnASeat, InterruptOrTerminateEndsAPlayingProbeCleanlyWithJsonOnlyOnItsOutput) {
  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    RunningProbe probe({"--builtin", "ACC Game", "--play"});
    ASSERT_TRUE(concurrency::testing::eventually([&] {
      return probe.count_in_err("playing stream") > 0 && probe.out().size() > 1000;
    })) << probe.err();
    probe.signal_group(signal);
    EXPECT_EQ(probe.wait_for_exit(), 0) << probe.err();
    ASSERT_TRUE(probe.outputs_closed());
    EXPECT_EQ(probe.count_in_err("stopping stream"), 1u) << probe.err();
    expect_json_lines_only(probe.out());
  }
}

// The name of each thread of process `pid` but its main thread, as top and perf show them.
std::vector<std::string> worker_thread_names(pid_t pid) {
  std::vector<std::string> names;
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    if (task.path().filename() == std::to_string(pid)) continue;
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

TEST(ProbeOnASeat, EveryThreadOfAPlayingProbeHasAName) {
  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  RunningProbe probe({"--builtin", "ACC Game", "--play"});
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    return probe.count_in_err("playing stream") > 0 && probe.out().size() > 1000;
  })) << probe.err();
  const std::vector<std::string> names = worker_thread_names(probe.pid());
  std::string listed;
  for (const auto& name : names) listed += "'" + name + "' ";
  std::cout << "worker threads: " << listed << "\n";
  EXPECT_GE(names.size(), 4u) << listed;  // at least telemetry, replay, effects and the stream
  for (const auto& name : names) EXPECT_NE(name, "drevane-probe") << listed;
  for (const std::string expected : {"telemetry", "replay", "effects", "output stream"}) {
    EXPECT_NE(std::ranges::find(names, expected), names.end()) << expected << " in " << listed;
  }
}

// What the probe's seat search prints when the sound server has no output device at all, each
// line counted on its own (log lines of other threads may come between them).
bool printed_no_device_search(const RunningProbe& probe, std::size_t times) {
  return probe.count_in_err("No matching output device found for: \"\" [channels: 8]\n") >= times &&
         probe.count_in_err(
             "No matching output device found for: \"Debug Brannoc (Realtek(R) "
             "Audio)\" [channels: 2]\n") >= times &&
         probe.count_in_err("Available output devices: \n") >= 2 * times;
}

TEST(ProbeOnASeat, APlayingProbeOutlivesTheSeatUnpluggedAndPlaysAgainWhenItIsBack) {
  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  RunningProbe probe({"--builtin", "ACC Game", "--play"});
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    return probe.count_in_err("playing stream") == 1;
  })) << probe.err();

  seat.unplug();
  // The stream error restarts the probe; the new one finds no device and keeps searching.
  EXPECT_EQ(probe.wait_for_exit(), platform::kRestartExitCode & 0xFF) << probe.err();
  // Each search prints its lines before the set-up logs its failure.
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    return printed_no_device_search(probe, 3) &&
           probe.count_in_err("Setup failed: NoDeviceFoundError") >= 3;
  })) << probe.err();
  EXPECT_GE(probe.count_in_err("DeviceNotAvailable"), 1u) << probe.err();

  seat.plug_seat();
  seat_capture::MonitorCapture capture(seat.sink(), seat.channels(), seat.channel_map());
  ASSERT_TRUE(concurrency::testing::eventually([&] {
    return probe.count_in_err("playing stream") == 2;
  })) << probe.err();
  // The replay's car states drive the effects again: the seat's channels carry sound.
  EXPECT_TRUE(concurrency::testing::eventually([&] {
    const auto frames = capture.last_frames(seat_capture::kCaptureRate / 4);
    for (std::uint16_t channel = 0; channel < seat.channels(); ++channel) {
      if (seat_capture::channel_rms(frames, seat.channels(), channel) > 0.01) return true;
    }
    return false;
  }));

  probe.signal_group(SIGTERM);
  ASSERT_TRUE(probe.outputs_closed()) << probe.err();
  EXPECT_EQ(probe.count_in_err("Segmentation"), 0u);
  expect_json_lines_only(probe.out());
}

}  // namespace
