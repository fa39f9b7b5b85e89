/*
 * Starts Xvfb in a child process, passing it one end of a pipe through -displayfd, reads the
 * display number the server writes there and exports it as DISPLAY. The destructor clears DISPLAY,
 * sends SIGTERM and waits for the server, so the object owns the server's whole life.
 */
#include "virtual_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> arguments{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "1920x1440x24",
                                     "-nolisten", "tcp",        "-noreset"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    // Its notes on the display numbers it tried and found taken are of no interest.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    close(quiet);
    // On a failed exec the child leaves with status 127 and the parent's read then sees end of
    // file.
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  // The server writes its display number, then a newline, once it accepts clients.
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  // Reads until a newline arrives; each poll waits up to 20 s, and end of file or a read error
  // ends the loop early.
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1) {
    char chunk[16];
    const ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    number.append(chunk, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  // Without a newline the server is stopped and reaped before throwing, so no Xvfb outlives a
  // failed construction.
  if (number.find('\n') == std::string::npos) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    throw std::runtime_error("Xvfb did not report its display");
  }
  name_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", name_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
}

VirtualDisplay::~VirtualDisplay() {
  unsetenv("DISPLAY");
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

}  // namespace e2e
