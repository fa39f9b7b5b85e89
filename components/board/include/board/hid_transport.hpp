#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace board {

// The ids of one HID device as the system lists it.
struct HidDeviceIds {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  bool operator==(const HidDeviceIds&) const = default;
};

// One open HID device; destroying it closes the device. Errors are the HID library's text.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  // Sends one output report, report number first; the number of bytes written.
  virtual std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> report) = 0;
  // Reads one input report into `buffer`, waiting at most `timeout`; 0 when nothing came.
  virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer,
                                                       std::chrono::milliseconds timeout) = 0;
};

// The HID library. Every call is synchronous and short; calls come from one thread at a time.
class HidTransport {
 public:
  virtual ~HidTransport() = default;
  // Initialises the library and lists every HID device present (the list is released at once).
  virtual std::expected<std::vector<HidDeviceIds>, std::string> enumerate() = 0;
  // Opens the first device with these ids (no serial number).
  virtual std::expected<std::unique_ptr<HidDevice>, std::string> open(HidDeviceIds ids) = 0;
};

// The system's HID library (hidapi).
std::shared_ptr<HidTransport> hidapi_transport();

}  // namespace board
