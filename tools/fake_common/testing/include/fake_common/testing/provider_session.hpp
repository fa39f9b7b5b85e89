#pragma once

// What the fake games' integration tests need around a telemetry provider: a free loopback port
// for a UDP game, and the provider's next broadcast message.

#include <cstdint>
#include <optional>
#include <variant>

#include "gaugelet/udp_socket.hpp"
#include "telemetry/provider.hpp"

namespace fake_common::testing {

// A loopback UDP port that was free a moment ago.
inline std::uint16_t free_port() {
  auto probe = gaugelet::UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  return probe->local_endpoint().port();
}

// The next message the provider broadcasts within `timeout`; none when none came or the
// provider closed its broadcast.
inline std::optional<telemetry::TelemetryMessage> next_message(
    telemetry::TelemetryProvider::Receiver& receiver, telemetry::Clock::duration timeout) {
  const auto end = telemetry::Clock::now() + timeout;
  while (telemetry::Clock::now() < end) {
    auto polled = receiver.recv_for(end - telemetry::Clock::now());
    if (auto* message = std::get_if<telemetry::TelemetryMessage>(&polled)) return *message;
    if (std::holds_alternative<concurrency::Empty>(polled)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace fake_common::testing
