#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "concurrency/thread.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "telemetry/builtin_recordings.hpp"
#include "telemetry/car_state_json.hpp"
#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/gzip_writer.hpp"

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
// it, can be signalled too), with its standard output and error read apart.
class RunningProbe {
 public:
  explicit RunningProbe(std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    arguments.insert(arguments.begin(), DREVANE_PROBE);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    child_ = ::fork();
    if (child_ == 0) {
      ::setpgid(0, 0);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
      ::execv(DREVANE_PROBE, argv.data());
      ::_exit(127);
    }
    ::setpgid(child_, child_);
    ::close(out[1]);
    ::close(err[1]);
    out_reader_ = read_all(out[0], out_);
    err_reader_ = read_all(err[0], err_);
  }
  ~RunningProbe() {
    ::kill(-child_, SIGKILL);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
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
  void signal_group(int signal) const { ::kill(-child_, signal); }
  // Waits for the first probe to end; its exit code, or -1 when it did not end in time.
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
    return concurrency::start_thread("probe output", [this, fd, &into] {
      char chunk[4096];
      for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) {
        std::lock_guard lock(mutex_);
        into.append(chunk, static_cast<std::size_t>(got));
      }
      ::close(fd);
      ++closed_;
    });
  }

  pid_t child_ = -1;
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

}  // namespace
