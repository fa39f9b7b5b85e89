/*
 * Starts helper programs through posix_spawnp, with no shell and no inherited descriptors beyond
 * the standard three. It bounds each wait by polling and then killing the child, and run_child
 * combines the two steps.
 */
#include "child.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace seat_capture {

pid_t start_child(const std::vector<std::string>& arguments, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != -1) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  // These actions run in order: the dup2 comes first, so `out` reaches standard output before
  // every descriptor above stderr is closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<char*> argv;
  // The spawn API takes char*; the strings in `arguments` outlive the call.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? child : -1;
}

int reap_child(pid_t child, std::chrono::milliseconds limit) {
  if (child <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    // This polls every 10 ms until `limit`; a waitpid error, such as a pid that is not this
    // process's child, gives -1.
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Once the time is up, SIGKILL and a blocking wait reap the child, so no zombie is left.
  kill(child, SIGKILL);
  waitpid(child, &status, 0);  // a killed child ends at once
  return -1;
}

int run_child(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
  // If the start fails, -1 reaches reap_child, which returns -1 without waiting.
  return reap_child(start_child(arguments), limit);
}

}  // namespace seat_capture
