// A seat board for the scenarios, put in place of the system's HID library with LD_PRELOAD: the
// program lists it (the board's vendor and product ids), opens it, and every report written to it
// is taken; it never answers a query. So the program's set-up configures a board and its
// connection service reports the seat as connected, with no device on the machine.
#include <hidapi/hidapi.h>

#include <cstdlib>
#include <cstring>

#include "board/board.hpp"

struct hid_device_ {};

namespace {

hid_device the_board;
wchar_t no_error[] = L"";

}  // namespace

extern "C" {

int HID_API_EXPORT hid_init() { return 0; }

int HID_API_EXPORT hid_exit() { return 0; }

hid_device_info* HID_API_EXPORT hid_enumerate(unsigned short, unsigned short) {
  auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
  info->path = strdup("/dev/hidraw-e2e");
  info->vendor_id = board::kVendorId;
  info->product_id = board::kProductId;
  return info;
}

void HID_API_EXPORT hid_free_enumeration(hid_device_info* devices) {
  while (devices != nullptr) {
    hid_device_info* next = devices->next;
    std::free(devices->path);
    std::free(devices);
    devices = next;
  }
}

hid_device* HID_API_EXPORT hid_open(unsigned short vendor_id, unsigned short product_id,
                                    const wchar_t*) {
  return vendor_id == board::kVendorId && product_id == board::kProductId ? &the_board : nullptr;
}

int HID_API_EXPORT hid_write(hid_device*, const unsigned char*, size_t length) {
  return static_cast<int>(length);
}

int HID_API_EXPORT hid_read_timeout(hid_device*, unsigned char*, size_t, int) { return 0; }

void HID_API_EXPORT hid_close(hid_device*) {}

const wchar_t* HID_API_EXPORT hid_error(hid_device*) { return no_error; }

}  // extern "C"
