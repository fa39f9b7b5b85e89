#pragma once

#include <asio/ip/udp.hpp>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "concurrency/slot.hpp"
#include "concurrency/watch.hpp"
#include "gaugelet/ac_udp_messages.hpp"
#include "gaugelet/udp_socket.hpp"

namespace gaugelet::ac_udp {

using CarRecordChannel = concurrency::Watch<AcUdpMessage>;

// What the client has learnt of the game's session. The client thread writes it; anyone may look.
struct ClientState {
  concurrency::Slot<HandshakeResponse> handshake;
  concurrency::Slot<RtCarInfo> car;
  concurrency::Slot<RtLap> lap;
  concurrency::Slot<std::chrono::steady_clock::time_point> last_update;
};

struct ClientOptions {
  asio::ip::udp::endpoint game{asio::ip::address_v4::loopback(), 9996};
  bool subscribe = true;  // subscribe to car updates after the handshake
  std::chrono::milliseconds receive_timeout{1000};
  std::chrono::milliseconds pause_after_failure{1000};
};

// The remote-telemetry client: a thread that handshakes, subscribes, publishes every record it
// receives on a latest-value channel and starts over after a receive time-out. Destroying the
// client stops and joins its thread, then sends the dismiss request.
class AssettoCorsaUdpClient {
 public:
  // Binds a socket on 127.0.0.1 (ephemeral port), connects it to the game's endpoint so that a
  // closed port is reported, and starts the client thread.
  static std::expected<std::unique_ptr<AssettoCorsaUdpClient>, std::string> start(
      ClientOptions options);

  AssettoCorsaUdpClient(const AssettoCorsaUdpClient&) = delete;
  AssettoCorsaUdpClient& operator=(const AssettoCorsaUdpClient&) = delete;
  ~AssettoCorsaUdpClient();

  const ClientState& state() const { return *state_; }

  // A receiver of the car-record channel that counts the current value as seen. The channel
  // closes when the client is destroyed.
  CarRecordChannel::Receiver subscribe() const;

 private:
  AssettoCorsaUdpClient(ClientOptions options, UdpSocket socket);
  void run(std::stop_token stop, CarRecordChannel::Sender records);
  void send_request(Operation operation);

  ClientOptions options_;
  UdpSocket socket_;
  std::shared_ptr<ClientState> state_;
  std::optional<CarRecordChannel::Receiver> first_receiver_;
  std::jthread thread_;
};

}  // namespace gaugelet::ac_udp
