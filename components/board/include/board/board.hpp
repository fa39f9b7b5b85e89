#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <memory>
#include <string>

#include "board/hid_transport.hpp"

namespace board {

inline constexpr std::uint16_t kVendorId = 0x1FC9;
inline constexpr std::uint16_t kProductId = 0x832B;
inline constexpr std::uint16_t kLegacyProductId = 0x0099;

// The environment variable that selects the legacy board.
inline constexpr const char* kLegacyBoardVariable = "BRANNOC_LEGACY_BOARD";

// True when BRANNOC_LEGACY_BOARD is set to valid UTF-8, the empty value included. Read afresh at
// every call.
bool is_legacy_board();
// kLegacyProductId for the legacy board, else kProductId.
std::uint16_t board_product_id();

// The configuration of one board output.
struct OutputConfigProps {
  std::uint8_t output_id = 0;      // the board output, 0..9
  std::uint8_t input_channel = 0;  // the seat's audio channel that feeds it, 0..7
  std::uint8_t intensivity = 0;
  std::uint16_t min_hz = 0;
  std::uint16_t max_hz = 0;
  bool amplitude_modulation_enable = false;
  bool operator==(const OutputConfigProps&) const = default;
};

// "OutputConfigProps { output_id: 0, input_channel: 0, intensivity: 80, min_hz: 20, ... }"
std::string debug(const OutputConfigProps& props);

// The ten outputs written at every set-up: output n on channel n, outputs 8 and 9 repeating
// channels 6 and 7; intensity 80, 20..20000 Hz, no amplitude modulation.
std::array<OutputConfigProps, 10> default_output_configuration();

using OutputConfigReport = std::array<std::uint8_t, 10>;
using BoardQueryReport = std::array<std::uint8_t, 6>;

// Report number 1, code 3, the output, its channel, its intensity, then both frequencies
// big-endian after the frequency rule (above 20000 becomes 20000, then below 11 becomes 10) and
// the modulation flag.
OutputConfigReport output_config_report(const OutputConfigProps& props);
// Report number 1, code 8, four zero bytes.
inline constexpr BoardQueryReport kBoardQueryReport{0x01, 0x08, 0x00, 0x00, 0x00, 0x00};

// The longest wait for the board's answer to a query. Set-up holds the app state meanwhile, so
// it is short.
inline constexpr std::chrono::milliseconds kAnswerTimeout{200};

// An open connection to the board; destroying it closes the device.
struct Board {
  std::unique_ptr<HidDevice> device;  // null when none is open
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
};

// Initialises the library and opens the first device with these ids. Errors: "Error on HIDAPI
// Creation" when the library cannot list the devices, "Error on HIDAPI.open" when no such device
// is present or it cannot be opened. A board that is listed but cannot be opened (on Linux: no
// access to its hidraw node) is reported once per run as a warning that names the missing rule.
std::expected<Board, std::string> open_board(HidTransport& transport, std::uint16_t vendor_id,
                                             std::uint16_t product_id);

// Writes one output configuration, then the query report, and reads the board's answer (up to 5
// bytes, at most kAnswerTimeout, discarded). Prints "Write conf: <props>", "Write to board" and
// "val: [<report bytes>], len: 10" on `out`, and a read failure on `err`. Errors: "Could not
// connect to device" without an open device, or the library's text when the report cannot be
// written.
std::expected<void, std::string> write_output_config(Board& board, const OutputConfigProps& props,
                                                     std::ostream& out, std::ostream& err);

// Whether a device with the board's vendor id and `product_id` is listed.
std::expected<bool, std::string> is_board_present(HidTransport& transport,
                                                  std::uint16_t product_id);

// The set-up's board step: opens the board (the legacy one when selected) and writes the ten
// outputs of default_output_configuration, stopping at the first write error. Failures are
// returned; a missing board is logged at debug level only (open_board warns about one that is
// present but cannot be opened), a write error as a warning. The board is closed before
// returning.
std::expected<void, std::string> configure_board(HidTransport& transport, std::ostream& out,
                                                 std::ostream& err);

}  // namespace board
