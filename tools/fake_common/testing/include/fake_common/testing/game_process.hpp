#pragma once

// A fake game started as a child process for an integration test, its output left to the test's
// own; stopped and reaped when the test lets go of it.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fake_common::testing {

class GameProcess {
 public:
  // Starts `program` with `args`; started() tells whether it could.
  GameProcess(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess() { stop(); }

  bool started() const { return pid_ > 0; }

  // Sends `signal` (by default the way a user quits the game) and waits for the exit; answers the
  // exit status, or -1 when the game is not running.
  int stop(int signal = SIGTERM) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace fake_common::testing
