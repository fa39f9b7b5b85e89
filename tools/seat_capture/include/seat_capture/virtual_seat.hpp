#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace seat_capture {

// SDL's 8-channel order, given to the sink and to the capture so that no channel is remixed.
inline constexpr std::string_view kChannelMap8 =
    "front-left,front-right,front-center,lfe,rear-left,rear-right,front-left-of-center,"
    "front-right-of-center";
inline constexpr std::string_view kChannelMap2 = "front-left,front-right";

// A private PulseAudio daemon with one null sink (or none), started by scripts/virtual-seat in a
// fresh runtime folder (in a session of its own, without real-time scheduling), and stopped
// (folder removed) when the object goes. While it lives, this
// process points its sound clients (SDL included) at it through XDG_RUNTIME_DIR and PULSE_SERVER.
class VirtualSeat {
 public:
  // NoDevice: a sound server with no output device at all, as when the seat is unplugged on a
  // machine without a sound card.
  enum class Kind { Seat, DebugDevice, NoDevice };

  explicit VirtualSeat(Kind kind);
  ~VirtualSeat();
  VirtualSeat(const VirtualSeat&) = delete;
  VirtualSeat& operator=(const VirtualSeat&) = delete;

  const std::string& sink() const { return sink_; }
  std::uint16_t channels() const { return kind_ == Kind::Seat ? 8 : 2; }
  std::string_view channel_map() const { return kind_ == Kind::Seat ? kChannelMap8 : kChannelMap2; }
  // Removes the sink, as when the device is unplugged.
  void unplug();
  // Adds the 8-channel seat's sink, as when it is plugged in.
  void plug_seat();
  // What the daemon has logged so far, for a failed test's report, ending with how it ended (an
  // exit status or a signal) or that it still runs.
  std::string daemon_log() const;

 private:
  Kind kind_;
  std::filesystem::path folder_;
  std::string sink_;
};

}  // namespace seat_capture
