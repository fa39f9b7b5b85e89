#include "child_processes.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace shell_gtk {
namespace {

namespace fs = std::filesystem;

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
  std::string exe = fs::read_symlink(entry / "exe", error).filename().string();
  // A file replaced while it runs (a package upgrade) is still the same program.
  constexpr std::string_view kReplaced = " (deleted)";
  if (exe.ends_with(kReplaced)) exe.resize(exe.size() - kReplaced.size());
  return !error && exe == program;
}

// A child pinned by a process file descriptor: a signal sent through it reaches that process or
// nothing, never another that took its id once it was reaped (GLib reaps WebKit's processes in a
// thread of its own, at any moment).
class PinnedChild {
 public:
  PinnedChild(pid_t pid, int descriptor) : pid_(pid), descriptor_(descriptor) {}
  PinnedChild(PinnedChild&& other) noexcept
      : pid_(other.pid_), descriptor_(std::exchange(other.descriptor_, -1)) {}
  PinnedChild& operator=(PinnedChild&& other) noexcept {
    std::swap(pid_, other.pid_);
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  PinnedChild(const PinnedChild&) = delete;
  PinnedChild& operator=(const PinnedChild&) = delete;
  ~PinnedChild() {
    if (descriptor_ >= 0) close(descriptor_);
  }

  pid_t pid() const { return pid_; }
  int descriptor() const { return descriptor_; }
  // An ended process (reaped or not) takes no signal; that is no error here.
  void signal(int number) const { syscall(SYS_pidfd_send_signal, descriptor_, number, nullptr, 0); }

 private:
  pid_t pid_;
  int descriptor_;
};

// Pins those of `children` that are children of this process running `program`. Each is checked
// after it is pinned, so that the descriptor names the process that was checked.
std::vector<PinnedChild> pin(const std::vector<pid_t>& children, std::string_view program) {
  std::vector<PinnedChild> pinned;
  for (const pid_t pid : children) {
    // Through syscall(): this C library's header declares its wrapper without C linkage.
    const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) continue;
    PinnedChild child(pid, descriptor);
    if (running_child(pid, program)) pinned.push_back(std::move(child));
  }
  return pinned;
}

// Waits up to `limit` for `children` to end, and drops those that did: a process descriptor is
// readable once its process has ended, reaped or not.
void wait_until_ended(std::vector<PinnedChild>& children, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!children.empty()) {
    std::vector<pollfd> descriptors;
    for (const auto& child : children) descriptors.push_back({child.descriptor(), POLLIN, 0});
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (poll(descriptors.data(), descriptors.size(), static_cast<int>(left.count())) < 0 &&
        errno != EINTR) {
      return;
    }
    std::vector<PinnedChild> still_running;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (descriptors[i].revents == 0) still_running.push_back(std::move(children[i]));
    }
    children = std::move(still_running);
  }
}

std::vector<pid_t> pids_of(const std::vector<PinnedChild>& children) {
  std::vector<pid_t> pids;
  for (const auto& child : children) pids.push_back(child.pid());
  return pids;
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

EndedChildren end_children(const std::vector<pid_t>& children, std::string_view program,
                           std::chrono::milliseconds grace, std::chrono::milliseconds kill_limit) {
  std::vector<PinnedChild> running = pin(children, program);
  for (const auto& child : running) child.signal(SIGTERM);
  wait_until_ended(running, grace);
  EndedChildren ended{pids_of(running), {}};
  for (const auto& child : running) child.signal(SIGKILL);
  wait_until_ended(running, kill_limit);
  ended.left = pids_of(running);
  return ended;
}

}  // namespace shell_gtk
