#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <variant>

#include "effects/seat.hpp"
#include "platform/audio_host.hpp"

namespace app {

// The word the seat's own output device has in its name, and the 2-channel development device.
inline constexpr std::string_view kSeatDeviceWord = "Brannoc";
inline constexpr std::string_view kDebugDeviceName = "Debug Brannoc (Realtek(R) Audio)";

// The seat that was found, the device it plays on and that device's default configuration.
struct SeatSearchResult {
  effects::Seat seat;
  platform::OutputDevice device;
  platform::OutputConfig config;
};

// No candidate device is present with the channel count its seat needs.
struct NoDeviceFoundError {
  std::string message;
  bool operator==(const NoDeviceFoundError&) const = default;
};

// The audio host failed while the search queried it (a device can vanish between the list and
// the query).
struct DeviceQueryError {
  std::string message;
  bool operator==(const DeviceQueryError&) const = default;
};

using SeatSearchError = std::variant<NoDeviceFoundError, DeviceQueryError>;

// "NoDeviceFoundError: <message>", or the query error's message.
std::string display(const SeatSearchError& error);
// NoDeviceFoundError { message: "<message>" }
std::string debug(const NoDeviceFoundError& error);

// Picks the seat and its output device: first the 8-channel seat on the first device whose name
// contains kSeatDeviceWord, then the 2-channel debug device; a candidate counts only when the
// device's default configuration has its seat's channel count. Prints its findings to `out`, one
// line each.
std::expected<SeatSearchResult, SeatSearchError> find_seat(platform::AudioHost& host,
                                                           std::ostream& out);

}  // namespace app
