#include "seat_capture/virtual_seat.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "child.hpp"

namespace seat_capture {
namespace {

using namespace std::chrono_literals;

// The script waits up to 10 s for a daemon to answer and 7 s for one to stop; pactl answers at
// once.
constexpr auto kScriptLimit = 30s;
constexpr auto kPactlLimit = 10s;

// Runs the virtual-seat script with its arguments.
int run_script(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"bash", DREVANE_VIRTUAL_SEAT_SCRIPT};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return run_child(all, kScriptLimit);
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
  if (run_child({"pactl", "unload-module", "module-null-sink"}, kPactlLimit) != 0) {
    throw std::runtime_error("the sink could not be unloaded");
  }
}

void VirtualSeat::plug_seat() {
  if (run_script({"plug", folder_.string(), "seat"}) != 0) {
    throw std::runtime_error("the seat could not be plugged in");
  }
  kind_ = Kind::Seat;
  sink_ = "seat";
}

std::string VirtualSeat::daemon_log() const {
  std::ifstream file(folder_ / "daemon.log");
  std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The script adds a line saying how the daemon ended once it has; until then it still runs.
  if (!std::filesystem::exists(folder_ / "daemon.ended")) log += "virtual-seat: the daemon runs\n";
  return log;
}

}  // namespace seat_capture
