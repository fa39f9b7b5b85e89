// Feeds arbitrary bytes to the page decoders, the version-text reader and the version check: a
// page of any size must give a snapshot or a refusal, never a read past its end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "gaugelet/acc_pages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace acc = gaugelet::acc;
  // An exact-size copy, so that the sanitizer sees any read past the page.
  const std::vector<std::byte> page(reinterpret_cast<const std::byte*>(data),
                                    reinterpret_cast<const std::byte*>(data) + size);
  const std::span<const std::byte> bytes(page);
  (void)acc::convert_physics_page(bytes);
  (void)acc::convert_graphics_page(bytes);
  if (auto static_page = acc::convert_static_page(bytes)) {
    (void)acc::check_shared_memory_version(static_page->sm_version);
  }
  std::vector<char16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::size_t max_units = size > 0 ? data[0] % 40 : 0;
  (void)acc::utf16_field_to_string(units, max_units);
  (void)acc::check_shared_memory_version(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
