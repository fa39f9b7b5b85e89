/*
 * Starts a program with posix_spawn. Its input comes from /dev/null, its output and errors are
 * appended to the log, and it runs in a new process group whose id equals its pid. The object owns
 * that pid until running() sees the program has ended or stop() signals the group and reaps the
 * leader. A pid_ of -1 means there is nothing left to signal or wait for.
 */
#include "spawned.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

extern char** environ;

namespace whole_program {

Spawned::Spawned(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Runs after the open, so stderr shares the log descriptor just opened on stdout.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child lead a group whose id is its own pid, which lets stop() signal the
  // whole group through kill(-pid_).
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so arguments[0] must be a path to the program.
  const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + arguments.at(0));
  }
}

Spawned::~Spawned() { stop(); }

bool Spawned::running() {
  if (pid_ <= 0) return false;
  // WNOHANG reaps an ended child without blocking. pid_ is then cleared so stop() cannot signal a
  // pid the system has reused.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

void Spawned::stop() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  // Only the group leader is waited for. Other members of the group get the signal but are not
  // reaped here.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace whole_program
