// Feeds arbitrary datagrams to the Assetto Corsa datagram decoder and the debug forms of what it
// decodes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gaugelet/ac_udp_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> datagram(reinterpret_cast<const std::byte*>(data), size);
  const auto message = gaugelet::ac_udp::decode_datagram(datagram);
  if (message) {
    if (const auto* response = std::get_if<gaugelet::ac_udp::HandshakeResponse>(&*message)) {
      (void)gaugelet::ac_udp::debug_text(*response);
    } else if (const auto* lap = std::get_if<gaugelet::ac_udp::RtLap>(&*message)) {
      (void)gaugelet::ac_udp::debug_text(*lap);
    }
  }
  if (size >= 100) {
    (void)gaugelet::ac_udp::decode_text(datagram.first<100>());
  }
  return 0;
}
