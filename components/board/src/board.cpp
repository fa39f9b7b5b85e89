/*
 * Builds the seat board's HID reports and sends them through `HidTransport` and `HidDevice`.
 * `configure_board` opens the board with `open_board`, then for each default output
 * `write_output_config` sends the report from `output_config_report`, sends the query report and
 * reads and discards the answer. The device closes when the `Board` goes out of scope. The
 * environment variable decides the product id, and a board that is listed but cannot be opened is
 * warned about once per run.
 */
#include "board/board.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ostream>
#include <string_view>

#include "logging/targets.hpp"
#include "platform/file_name.hpp"

namespace board {
namespace {

logging::Target& log = logging::targets::app_lib_board;
constexpr std::size_t kAnswerBytes = 5;
constexpr std::uint16_t kHighestHz = 20000;
constexpr std::uint16_t kLowestHz = 11;
constexpr std::uint16_t kLowHzFloor = 10;

// E.g. 30000 becomes 20000, 5 and 0 become 10, 10 stays 10 and 11 stays 11.
std::uint16_t frequency_rule(std::uint16_t hz) {
  hz = std::min(hz, kHighestHz);
  return hz < kLowestHz ? kLowHzFloor : hz;
}

std::string hex4(std::uint16_t value) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text(4, '0');
  // The digits are filled from the right, four nibbles, lower case: 0x1FC9 gives "1fc9" and 0x0099
  // gives "0099".
  for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return text;
}

// Said once per run: without the udev rule the board is listed but its node cannot be opened.
void warn_listed_but_not_openable(HidDeviceIds ids, const std::string& error) {
  static std::atomic<bool> said{false};
  // `exchange` lets exactly one caller see false, even across threads; every later call returns
  // here.
  if (said.exchange(true)) return;
  log->warn(
      "The seat board {}:{} is connected but cannot be opened ({}). On Linux, install the udev "
      "rule packaging/60-drevane-seat-board.rules (see README) and plug the board in again.",
      hex4(ids.vendor_id), hex4(ids.product_id), error);
}

}  // namespace

bool is_legacy_board() {
  const char* value = std::getenv(kLegacyBoardVariable);
  // Unset means not legacy, and so does a value that is not valid UTF-8.
  return value != nullptr && platform::is_valid_utf8(value);
}

std::uint16_t board_product_id() { return is_legacy_board() ? kLegacyProductId : kProductId; }

std::string debug(const OutputConfigProps& props) {
  return "OutputConfigProps { output_id: " + std::to_string(props.output_id) +
         ", input_channel: " + std::to_string(props.input_channel) +
         ", intensivity: " + std::to_string(props.intensivity) +
         ", min_hz: " + std::to_string(props.min_hz) + ", max_hz: " + std::to_string(props.max_hz) +
         ", amplitude_modulation_enable: " +
         (props.amplitude_modulation_enable ? "true" : "false") + " }";
}

std::array<OutputConfigProps, 10> default_output_configuration() {
  // Outputs 8 and 9 take channels 6 and 7 again.
  constexpr std::array<std::uint8_t, 10> channels{0, 1, 2, 3, 4, 5, 6, 7, 6, 7};
  std::array<OutputConfigProps, 10> outputs;
  for (std::uint8_t output = 0; output < outputs.size(); ++output) {
    // Field order: output, channel, intensity 80, 20 Hz, 20000 Hz, no modulation.
    outputs[output] = {output, channels[output], 80, 20, 20000, false};
  }
  return outputs;
}

OutputConfigReport output_config_report(const OutputConfigProps& props) {
  const std::uint16_t min_hz = frequency_rule(props.min_hz);
  const std::uint16_t max_hz = frequency_rule(props.max_hz);
  // For output 0 of the defaults: 1, 3, 0, 0, 80, then 20 as 0x00 0x14, 20000 as 0x4E 0x20, then
  // 0.
  return {0x01,
          0x03,
          props.output_id,
          props.input_channel,
          props.intensivity,
          static_cast<std::uint8_t>(min_hz >> 8),
          static_cast<std::uint8_t>(min_hz & 0xFF),
          static_cast<std::uint8_t>(max_hz >> 8),
          static_cast<std::uint8_t>(max_hz & 0xFF),
          static_cast<std::uint8_t>(props.amplitude_modulation_enable ? 1 : 0)};
}

std::expected<Board, std::string> open_board(HidTransport& transport, std::uint16_t vendor_id,
                                             std::uint16_t product_id) {
  // The list is taken first so a failed open can tell a missing board from one that is present but
  // not openable; the library's error text is replaced by a fixed one.
  const auto devices = transport.enumerate();
  if (!devices) return std::unexpected(std::string("Error on HIDAPI Creation"));
  const HidDeviceIds ids{vendor_id, product_id};
  auto device = transport.open(ids);
  if (!device) {
    // The warning is given only when the ids were listed; an absent board fails silently here.
    if (std::ranges::find(*devices, ids) != devices->end()) {
      warn_listed_but_not_openable(ids, device.error());
    }
    return std::unexpected(std::string("Error on HIDAPI.open"));
  }
  return Board{std::move(*device), vendor_id, product_id};
}

std::expected<void, std::string> write_output_config(Board& board, const OutputConfigProps& props,
                                                     std::ostream& out, std::ostream& err) {
  // The header lines are printed even when no device is open.
  out << "Write conf: " << debug(props) << '\n' << "Write to board" << std::endl;
  if (!board.device) return std::unexpected(std::string("Could not connect to device"));

  const OutputConfigReport report = output_config_report(props);
  if (auto written = board.device->write(report); !written) {
    return std::unexpected(written.error());
  }
  // A failed query only gets a warning: the configuration itself was written, so the call still
  // succeeds.
  if (auto queried = board.device->write(kBoardQueryReport); !queried) {
    log->warn("Failed to query the seat board: {}", queried.error());
  }
  std::array<std::uint8_t, kAnswerBytes> answer{};
  // A time-out yields 0 bytes and is no error; the answer is never inspected.
  if (auto read = board.device->read(answer, kAnswerTimeout); !read) {
    err << "Failed to read from the device: " << read.error() << std::endl;
  }

  // E.g. output 0 of the defaults prints "val: [1, 3, 0, 0, 80, 0, 20, 78, 32, 0], len: 10".
  out << "val: [";
  for (std::size_t i = 0; i < report.size(); ++i) {
    out << (i == 0 ? "" : ", ") << static_cast<unsigned>(report[i]);
  }
  out << "], len: " << report.size() << std::endl;
  return {};
}

std::expected<bool, std::string> is_board_present(HidTransport& transport,
                                                  std::uint16_t product_id) {
  const auto devices = transport.enumerate();
  // Unlike `open_board`, the library's own error text is passed on.
  if (!devices) return std::unexpected(devices.error());
  return std::ranges::find(*devices, HidDeviceIds{kVendorId, product_id}) != devices->end();
}

std::expected<void, std::string> configure_board(HidTransport& transport, std::ostream& out,
                                                 std::ostream& err) {
  // The `Board` closes its device when it goes out of scope on any return below.
  auto board = open_board(transport, kVendorId, board_product_id());
  if (!board) {
    // Most machines have no board: that is no fault worth a warning. A board that is there but
    // cannot be opened has had its own warning from open_board.
    log->debug("Seat board not configured: {}", board.error());
    return std::unexpected(board.error());
  }
  for (const OutputConfigProps& props : default_output_configuration()) {
    // Outputs after the first failing one are never written.
    if (auto written = write_output_config(*board, props, out, err); !written) {
      log->warn("Seat board configuration stopped at output {}: {}", props.output_id,
                written.error());
      return written;
    }
  }
  return {};
}

}  // namespace board
