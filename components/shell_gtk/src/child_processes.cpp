#include "child_processes.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace shell_gtk {
namespace {

namespace fs = std::filesystem;

constexpr auto kPoll = std::chrono::milliseconds(10);

// Whether `pid` is a child of this process that runs `program`: not ended (a zombie runs nothing),
// and its executable file so named.
bool running_child(pid_t pid, std::string_view program) {
  const fs::path entry = fs::path("/proc") / std::to_string(pid);
  std::ifstream stat_file(entry / "stat");
  std::string stat;
  if (!std::getline(stat_file, stat)) return false;
  // "pid (name) state ppid ...": the name may hold spaces and parentheses, the last ')' ends it.
  const auto closing = stat.rfind(')');
  if (closing == std::string::npos || stat.size() < closing + 5) return false;
  const char state = stat[closing + 2];
  if (state == 'Z' || state == 'X') return false;
  pid_t parent = 0;
  const char* first = stat.data() + closing + 4;
  if (std::from_chars(first, stat.data() + stat.size(), parent).ec != std::errc{}) return false;
  if (parent != getpid()) return false;
  std::error_code error;
  const fs::path exe = fs::read_symlink(entry / "exe", error);
  return !error && exe.filename() == program;
}

}  // namespace

std::vector<pid_t> children_running(std::string_view program) {
  std::vector<pid_t> children;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [last, parse_error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (parse_error != std::errc{} || last != name.data() + name.size()) continue;
    if (running_child(pid, program)) children.push_back(pid);
  }
  return children;
}

EndedChildren end_children(std::vector<pid_t> children, std::string_view program,
                           std::chrono::milliseconds grace, std::chrono::milliseconds kill_limit) {
  const auto wait_until_gone = [&](std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::erase_if(children, [&](pid_t pid) { return !running_child(pid, program); });
      if (children.empty() || std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(kPoll);
    }
  };
  for (const pid_t pid : children) kill(pid, SIGTERM);
  wait_until_gone(grace);
  EndedChildren ended{children, {}};
  for (const pid_t pid : children) kill(pid, SIGKILL);
  wait_until_gone(kill_limit);
  ended.left = std::move(children);
  return ended;
}

}  // namespace shell_gtk
