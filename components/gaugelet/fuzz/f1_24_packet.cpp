// Feeds arbitrary datagrams to the F1 24 packet decoder, twice over the same snapshot, and checks
// that stored surface types stay within the factor table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "gaugelet/f1_24_packets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> datagram(reinterpret_cast<const std::byte*>(data), size);
  gaugelet::f1_24::F124State state;
  (void)gaugelet::f1_24::apply_f1_24_datagram(state, datagram);
  (void)gaugelet::f1_24::apply_f1_24_datagram(state, datagram.subspan(size / 2));
  for (const auto surface : state.car_telemetry.surface_type) {
    if (surface >= gaugelet::f1_24::surface_type_count) std::abort();
  }
  return 0;
}
