#include "seat_capture/virtual_seat.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace seat_capture {
namespace {

// Runs the virtual-seat script with its arguments; argument vector, no shell.
int run_script(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"bash", DREVANE_VIRTUAL_SEAT_SCRIPT};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execvp("bash", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string kind_argument(VirtualSeat::Kind kind) {
  switch (kind) {
    case VirtualSeat::Kind::Seat:
      return "seat";
    case VirtualSeat::Kind::DebugDevice:
      return "debug";
    case VirtualSeat::Kind::NoDevice:
      return "none";
  }
  return "seat";
}

}  // namespace

VirtualSeat::VirtualSeat(Kind kind) : kind_(kind), sink_(kind == Kind::Seat ? "seat" : "debug") {
  std::string pattern = (std::filesystem::temp_directory_path() / "drevane-seat-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  if (run_script({"start", folder_.string(), kind_argument(kind)}) != 0) {
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("the virtual seat did not start");
  }
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + (folder_ / "pulse" / "native").string()).c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
}

VirtualSeat::~VirtualSeat() {
  unsetenv("PULSE_SERVER");
  unsetenv("XDG_RUNTIME_DIR");
  run_script({"stop", folder_.string()});
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void VirtualSeat::unplug() {
  const pid_t child = fork();
  if (child == 0) {
    execlp("pactl", "pactl", "unload-module", "module-null-sink", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

void VirtualSeat::plug_seat() {
  if (run_script({"plug", folder_.string(), "seat"}) != 0) {
    throw std::runtime_error("the seat could not be plugged in");
  }
  kind_ = Kind::Seat;
  sink_ = "seat";
}

}  // namespace seat_capture
