// Asked to end by a signal (SIGTERM from a service manager, SIGINT from Ctrl+C, SIGHUP from a
// closed terminal) while the seat plays a game, drevane ends as a closed window ends it: the exit
// usage event recorded and flushed, the stream stopped, its threads joined, WebKit's processes
// gone with it, exit status 0 within 5 s.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "fake_game.hpp"
#include "platform/testing/file_text.hpp"
#include "platform/testing/private_home.hpp"
#include "scenario.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/tone.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "virtual_display.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names under /proc are processes; entries such as self are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold blanks and parentheses.
    const auto closing = line.rfind(')');
    // A process that ended between listing and reading leaves an empty line, which is skipped
    // here.
    if (closing == std::string::npos) continue;
    char state = 0;
    pid_t ppid = 0;
    // After the parenthesis come the state letter, then the parent pid: "1234 (a b) S 1000 ..."
    // gives state S and ppid 1000.
    std::istringstream(line.substr(closing + 1)) >> state >> ppid;
    if (ppid == parent) children.push_back(std::stoi(name));
  }
  return children;
}

// Alive: present and not a zombie waiting for whoever adopted it.
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // A process already gone has no stat file, so the read fails and counts as not alive.
  if (!std::getline(stat, line)) return false;
  const auto closing = line.rfind(')');
  // The state letter sits two characters past the closing parenthesis; Z marks a process that has
  // ended but is not yet reaped.
  return closing != std::string::npos && line.size() > closing + 2 && line[closing + 2] != 'Z';
}

class StopSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by this process's pid so tests run side by side get separate folders; leftovers of an
    // earlier run are removed first.
    folder_ = fs::temp_directory_path() / ("drevane-stop-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    platform::testing::use_private_home(folder_ / "home");
    // The program inherits this environment, so these levels decide which of the lines checked
    // below it writes.
    setenv("DREVANE_LOG", "info,app_lib::events=trace,app_lib::analytics=debug", 1);
    display_ = std::make_unique<VirtualDisplay>();
    seat_ = std::make_unique<seat_capture::VirtualSeat>(seat_capture::VirtualSeat::Kind::Seat);
    // An idle null sink stalls its clients: the capture is attached before the program plays.
    monitor_ = std::make_unique<seat_capture::MonitorCapture>(seat_->sink(), seat_->channels(),
                                                              seat_->channel_map());
  }
  void TearDown() override {
    // program_ is positive only while the program is unreaped, so a test that failed early still
    // has it killed and reaped here.
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    if (HasFailure()) {
      std::cout << "---- drevane.log\n"
                << log() << "\n---- sound server's log\n"
                << seat_->daemon_log() << "\n----\n";
    }
    // Released in the reverse of SetUp's order: the capture before the seat it was built from, the
    // display last.
    monitor_.reset();
    seat_.reset();
    display_.reset();
    std::error_code ignored;
    // The error code keeps a failed removal from throwing during teardown.
    fs::remove_all(folder_, ignored);
  }

  // Starts drevane with its standard output and error in drevane.log.
  void start_program() {
    const std::string program = DREVANE_PROGRAM;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, (folder_ / "drevane.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    // Standard error is duplicated from the log's descriptor, so both streams land in drevane.log.
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    // environ carries DISPLAY, the private home and DREVANE_LOG into the program.
    ASSERT_EQ(posix_spawn(&program_, program.c_str(), &output, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&output);
  }

  // The exit status once the program has ended within `limit`, or nothing.
  std::optional<int> wait_for_exit(std::chrono::steady_clock::duration limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      int status = 0;
      // WNOHANG only polls; on success program_ becomes -1 so TearDown does not kill a reaped pid,
      // and the raw wait status is returned.
      if (waitpid(program_, &status, WNOHANG) == program_) {
        program_ = -1;
        return status;
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

  double loudest_channel() const {
    // Only the last quarter second of capture is measured, so a seat that just fell silent reads
    // low quickly.
    const auto frames = monitor_->last_frames(seat_capture::kCaptureRate / 4);
    double loudest = 0;
    for (std::uint16_t channel = 0; channel < monitor_->channels(); ++channel) {
      loudest = std::max(loudest, seat_capture::channel_rms(frames, monitor_->channels(), channel));
    }
    return loudest;
  }

  std::string log() const { return platform::testing::read_file(folder_ / "drevane.log"); }
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

  fs::path folder_;
  pid_t program_ = -1;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<seat_capture::VirtualSeat> seat_;
  std::unique_ptr<seat_capture::MonitorCapture> monitor_;
};

TEST_F(StopSignal, EndsTheRunAsAClosedWindowDoes) {
  // Each signal gets a new game and program, while the display, seat and capture from SetUp serve
  // all three runs.
  for (const int stop_signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(stop_signal));
    FakeAcc game;
    ASSERT_TRUE(game.running());
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_TRUE(concurrency::testing::eventually(
        [&] { return logged("app_state {\"setup\":true}"); }, 60s));
    ASSERT_TRUE(concurrency::testing::eventually([&] { return loudest_channel() > 0.01; }, 30s))
        << "the seat never played the game";
    // Taken while the program runs: once it exits its children are adopted elsewhere and no longer
    // listed under its pid.
    const std::vector<pid_t> web_processes = children_of(program_);
    EXPECT_FALSE(web_processes.empty()) << "WebKit's processes are the program's children";

    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(program_, stop_signal), 0);
    const auto status = wait_for_exit(5s);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the signal";
    const auto took = std::chrono::steady_clock::now() - asked;
    // When the program was ended by a signal rather than exiting, the message shows which signal.
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(logged("usage event app_exited"));
    EXPECT_TRUE(logged("stopping stream"));
    EXPECT_TRUE(logged("Effect manager Drop"));
    // alive counts zombies as gone, since an adopted child may wait for its new parent to reap it.
    EXPECT_TRUE(concurrency::testing::eventually(
        [&] { return std::none_of(web_processes.begin(), web_processes.end(), alive); }, 2s))
        << "WebKit's processes outlived the program";
    // The message tells apart a seat still sounding from a capture that stopped, which would also
    // read quiet.
    EXPECT_TRUE(concurrency::testing::eventually([&] { return loudest_channel() < 0.001; }, 2s))
        << (monitor_->capturing() ? "the seat still plays" : "the seat's capture had ended");
    std::cout << sigabbrev_np(stop_signal) << ": ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  }
}

}  // namespace
}  // namespace e2e
