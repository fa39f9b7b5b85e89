#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <stop_token>

#include "gaugelet/f1_24_packets.hpp"
#include "gaugelet/udp_socket.hpp"
#include "logging/rate_limit.hpp"

namespace gaugelet::f1_24 {

struct ClientTimings {
  std::chrono::milliseconds receive_timeout{100};
  // After data has been seen, receive time-outs give a zeroed snapshot until the game has been
  // silent this long; then they are reported as errors, so that a session can end.
  std::chrono::milliseconds silence_limit{1000};
};

// Listens on the configured port and keeps the snapshot of packets 6 and 13. One user at a
// time: the client moves between its owners. The port is open to every host of the network, so
// datagrams that are no packets of the game are logged at a bounded rate: the first of each
// kind, then a count every few seconds while more come.
class F124Client {
 public:
  F124Client(UdpSocket socket, ClientTimings timings);

  // Receives one datagram (waiting at most the receive time-out) and returns the snapshot.
  std::expected<F124State, UdpError> receive_state();
  // The same with a shorter wait where a caller's deadline is near.
  std::expected<F124State, UdpError> receive_state(std::chrono::steady_clock::duration max_wait);

  asio::ip::udp::endpoint local_endpoint() const { return socket_.local_endpoint(); }

 private:
  void log_bad_datagram(PacketOutcome outcome, std::size_t size,
                        std::chrono::steady_clock::time_point now);
  void log_held_back(std::chrono::steady_clock::time_point now);

  UdpSocket socket_;
  ClientTimings timings_;
  F124State state_{};
  bool data_seen_ = false;
  std::chrono::steady_clock::time_point last_datagram_{};
  std::array<std::byte, 2048> buffer_{};
  logging::RateLimit no_header_log_;
  logging::RateLimit truncated_log_;
  logging::RateLimit player_out_of_range_log_;
};

enum class ConnectEnd { TimedOut, Stopped };

struct ConnectOptions {
  ClientTimings timings;
  std::chrono::milliseconds retry_pause{5000};
};

// Reads the settings, binds the configured port and waits for a first datagram; a failed attempt
// is retried after the retry pause. Gives up at `deadline` or when `stop` is requested.
std::expected<std::unique_ptr<F124Client>, ConnectEnd> connect_f1_24(
    const ConnectOptions& options, std::stop_token stop,
    std::chrono::steady_clock::time_point deadline);

}  // namespace gaugelet::f1_24
