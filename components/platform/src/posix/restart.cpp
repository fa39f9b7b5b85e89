#include "platform/restart.hpp"

#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace platform {
namespace {

constexpr const char* kOwnFile = "/proc/self/exe";

// The program's file as the process started from it. /proc/self/exe follows the file itself:
// once an update has renamed a new file over the path, it names the old, deleted one, and a
// process started through it runs the old program under the name "exe".
std::string path_at_start() {
  char path[PATH_MAX];
  const auto length = ::readlink(kOwnFile, path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return kOwnFile;
  return std::string(path, static_cast<std::size_t>(length));
}

// Resolved while the program starts, before anything can have replaced its file.
const std::string started_from = path_at_start();

// The arguments this process was started with, from /proc/self/cmdline (NUL-separated).
std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    arguments.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

}  // namespace

void restart_program() {
  std::vector<std::string> arguments = own_arguments();
  if (arguments.empty()) arguments.push_back(started_from);
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int failed =
      posix_spawn(&child, started_from.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed != 0) std::fprintf(stderr, "restart failed: %s\n", std::strerror(failed));
  std::fflush(nullptr);
  std::_Exit(kRestartExitCode);
}

}  // namespace platform
