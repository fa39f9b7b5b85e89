/*
 * Starts the fake game as a child process on construction, with its standard output sent to
 * /dev/null, and ends it with SIGTERM and a wait on stop or destruction. The game lives as long as
 * its object.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace e2e {

// The fake game (ACC on its real shared-memory pages) at a steady 6000 rpm, until stopped.
class FakeAcc {
 public:
  FakeAcc() {
    std::vector<std::string> arguments{FAKE_ACC, "--drive", "steady"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // If the spawn fails, pid_ stays -1, so running() is false and stop() does nothing.
    if (posix_spawn(&pid_, FAKE_ACC, &quiet, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~FakeAcc() { stop(); }
  // A copy would signal and wait for the same child twice.
  FakeAcc(const FakeAcc&) = delete;
  FakeAcc& operator=(const FakeAcc&) = delete;

  bool running() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // Resetting pid_ after reaping makes a second stop(), or the destructor after stop(), a no-op.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace e2e
