/*
 * Adapts the hidapi C library to the program's HidTransport and HidDevice interfaces.
 * HidapiTransport lists devices by vendor and product ids and opens one, returning a HidapiDevice
 * that owns the hidapi handle until it is destroyed. Each failure becomes an unexpected carrying
 * hidapi's error text, converted to UTF-8 by utf8_of.
 */
#include <hidapi/hidapi.h>

#include <cwchar>

#include "board/hid_transport.hpp"

namespace board {
namespace {

// hidapi reports its errors as wide text; the program's texts are UTF-8.
std::string utf8_of(const wchar_t* text) {
  if (text == nullptr) return "unknown HID error";
  std::string out;
  for (; *text != L'\0'; ++text) {
    auto code = static_cast<std::uint32_t>(*text);
    // Values above 0x10FFFF or in the surrogate block are not Unicode scalar values, so each is
    // written as U+FFFD. This keeps every branch below fed with a value it can encode.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // Worked example: 0xE9 takes this two-byte branch: 0xC0 | (0xE9 >> 6) gives 0xC3, and 0x80 |
      // (0xE9 & 0x3F) gives 0xA9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

class HidapiDevice final : public HidDevice {
 public:
  explicit HidapiDevice(hid_device* device) : device_(device) {}
  // The device owns the handle and closes it here; copying is deleted so one handle is never
  // closed twice.
  ~HidapiDevice() override { hid_close(device_); }
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> report) override {
    const int written = hid_write(device_, report.data(), report.size());
    if (written < 0) return std::unexpected(utf8_of(hid_error(device_)));
    return static_cast<std::size_t>(written);
  }

  std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer,
                                               std::chrono::milliseconds timeout) override {
    const int read =
        hid_read_timeout(device_, buffer.data(), buffer.size(), static_cast<int>(timeout.count()));
    if (read < 0) return std::unexpected(utf8_of(hid_error(device_)));
    return static_cast<std::size_t>(read);
  }

 private:
  hid_device* device_;
};

class HidapiTransport final : public HidTransport {
 public:
  std::expected<std::vector<HidDeviceIds>, std::string> enumerate() override {
    // hid_init runs on every enumerate and open, so callers need no set-up step. Its failure has
    // no device to ask, hence hid_error(nullptr).
    if (hid_init() != 0) return std::unexpected(utf8_of(hid_error(nullptr)));
    std::vector<HidDeviceIds> ids;
    // Vendor and product 0 match every device, so the listing holds every HID device the library
    // can see.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
      ids.push_back({info->vendor_id, info->product_id});
    }
    hid_free_enumeration(list);
    return ids;
  }

  std::expected<std::unique_ptr<HidDevice>, std::string> open(HidDeviceIds ids) override {
    if (hid_init() != 0) return std::unexpected(utf8_of(hid_error(nullptr)));
    // A null serial number opens the first device with these ids.
    hid_device* device = hid_open(ids.vendor_id, ids.product_id, nullptr);
    if (device == nullptr) return std::unexpected(utf8_of(hid_error(nullptr)));
    return std::make_unique<HidapiDevice>(device);
  }
};

}  // namespace

std::shared_ptr<HidTransport> hidapi_transport() { return std::make_shared<HidapiTransport>(); }

}  // namespace board
