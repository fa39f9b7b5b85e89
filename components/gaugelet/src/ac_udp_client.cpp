/*
 * Runs a background thread that talks to the game over a UDP socket bound to loopback and
 * connected to the game. The thread decodes each reply by its size and publishes every decoded
 * message on a channel; subscribe() hands out copies of that channel's receiver. The thread also
 * keeps the newest handshake, car info, lap and update time in the shared ClientState, and clears
 * them all when a receive times out while a handshake is held. Handshake and subscribe requests go
 * out only after a failed receive that was not a stop, or after a handshake reply. The destructor
 * stops and joins the thread, then sends a dismiss.
 */
#include "gaugelet/ac_udp_client.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"
#include "logging/rate_limit.hpp"
#include "logging/targets.hpp"

namespace gaugelet::ac_udp {
namespace {

logging::Target& ac_udp_log = logging::targets::telemetry_ac_udp_client;

// How often a flood of datagrams that are no records is reported, at most.
constexpr auto ignored_datagram_log_interval = std::chrono::seconds(5);

std::string endpoint_text(const asio::ip::udp::endpoint& endpoint) {
  return fmt::format("{}:{}", endpoint.address().to_string(), endpoint.port());
}

}  // namespace

std::expected<std::unique_ptr<AssettoCorsaUdpClient>, std::string> AssettoCorsaUdpClient::start(
    ClientOptions options) {
  // Port 0 lets the system pick a free port, and binding to loopback keeps the socket to peers on
  // this machine.
  auto socket = UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  if (!socket) return std::unexpected("Failed to bind to socket: " + socket.error().message);
  // Connecting fixes options.game as the peer of send() and lets receive() report ConnectionReset
  // when nothing listens on the game's port.
  if (auto connected = socket->connect(options.game); !connected) {
    return std::unexpected("Failed to connect socket: " + connected.error().message);
  }
  // The worker thread captures this, so the client lives on the heap behind a unique_ptr and never
  // moves once its thread has started.
  std::unique_ptr<AssettoCorsaUdpClient> client(
      new AssettoCorsaUdpClient(std::move(options), std::move(*socket)));
  return client;
}

AssettoCorsaUdpClient::AssettoCorsaUdpClient(ClientOptions options, UdpSocket socket)
    : options_(std::move(options)),
      socket_(std::move(socket)),
      state_(std::make_shared<ClientState>()) {
  // The channel starts out holding an empty HandshakeResponse, so a receiver has a value before
  // any datagram arrives. The sender moves into the thread, which is its only writer.
  auto [sender, receiver] = CarRecordChannel::create(AcUdpMessage{HandshakeResponse{}});
  first_receiver_.emplace(std::move(receiver));
  thread_ = concurrency::start_thread(
      "AC UDP client", [this, records = std::move(sender)](std::stop_token stop) mutable {
        run(std::move(stop), std::move(records));
      });
}

AssettoCorsaUdpClient::~AssettoCorsaUdpClient() {
  ac_udp_log->debug("Dropping AssettoCorsaUdpClient");
  // The thread is joined before the dismiss goes out, so it cannot send a new handshake after it.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
  send_request(Operation::Dismiss);
}

// Every subscriber gets a copy of the receiver kept since construction, so all of them watch the
// one channel the thread writes. The copy is marked with borrow_and_mark before it is returned.
CarRecordChannel::Receiver AssettoCorsaUdpClient::subscribe() const {
  CarRecordChannel::Receiver receiver = *first_receiver_;
  receiver.borrow_and_mark();
  return receiver;
}

// A failed send is only logged. A lost handshake or subscribe is sent again after a later failed
// receive, as long as the state it would fill is still empty.
void AssettoCorsaUdpClient::send_request(Operation operation) {
  const auto request = encode_request(operation);
  if (auto sent = socket_.send(request); !sent) {
    ac_udp_log->debug("Failed to send request {}: {}", static_cast<int>(operation),
                      sent.error().message);
  }
}

void AssettoCorsaUdpClient::run(std::stop_token stop, CarRecordChannel::Sender records) {
  // One byte more than the largest record, so that a longer datagram (which the system cuts to
  // the buffer) is never taken for a record.
  std::array<std::byte, handshake_response_size + 1> buffer{};
  ClientState& state = *state_;
  logging::RateLimit ignored_log(ignored_datagram_log_interval);
  while (!stop.stop_requested()) {
    auto received = socket_.receive(buffer, options_.receive_timeout, stop);
    const auto now = std::chrono::steady_clock::now();
    // This runs on every pass, timeouts included, so a count that the rate limit held back is
    // still reported when no further datagram comes.
    if (const auto count = ignored_log.take_held_back(now)) {
      ac_udp_log->debug("Ignored {} more datagrams that are no records", *count);
    }
    if (!received) {
      switch (received.error().kind) {
        case UdpErrorKind::Stopped:
          continue;
        case UdpErrorKind::ConnectionReset:
          ac_udp_log->debug("Connection reset");
          concurrency::wait_unless_stopped(stop, options_.pause_after_failure);
          break;
        case UdpErrorKind::TimedOut:
          ac_udp_log->debug("Timed out");
          // A timeout while a handshake is held counts as the end of the session. All four pieces
          // of state are cleared, so the code below sends a fresh handshake.
          if (state.handshake.has_value()) {
            ac_udp_log->debug("Assuming previous session has ended. Resetting state.");
            state.handshake.clear();
            state.car.clear();
            state.lap.clear();
            state.last_update.clear();
          }
          concurrency::wait_unless_stopped(stop, options_.pause_after_failure);
          break;
        case UdpErrorKind::Other:
          ac_udp_log->debug("Error receiving message: {}", received.error().message);
          break;
      }
      if (stop.stop_requested()) break;
      // A handshake is requested while none is held; otherwise a subscribe is requested while no
      // car info has arrived and subscribing is enabled.
      if (!state.handshake.has_value()) {
        ac_udp_log->debug("Sending handshake!");
        send_request(Operation::Handshake);
      } else if (!state.car.has_value() && options_.subscribe) {
        ac_udp_log->debug("Subscribing to updates");
        send_request(Operation::Subscribe);
      }
      continue;
    }

    // The datagram's size alone picks its record type. Anything else, including a datagram cut to
    // the buffer's extra byte, is ignored and logged at most once per interval.
    auto message = decode_datagram(std::span<const std::byte>(buffer.data(), received->size));
    if (!message) {
      if (ignored_log.admit(now))
        ac_udp_log->debug("Ignoring a datagram of {} bytes", received->size);
      continue;
    }
    // Every decoded message, handshake replies included, is published before the state is updated.
    records.send(*message);
    if (auto* response = std::get_if<HandshakeResponse>(&*message)) {
      ac_udp_log->debug("Handshake response from {}: {}", endpoint_text(received->sender),
                        debug_text(*response));
      state.handshake.put(std::move(*response));
      if (options_.subscribe) {
        ac_udp_log->debug("Subscribing to updates");
        send_request(Operation::Subscribe);
      }
    } else if (auto* lap = std::get_if<RtLap>(&*message)) {
      ac_udp_log->debug("Lap: {}", debug_text(*lap));
      state.lap.put(std::move(*lap));
    } else {
      // decode_datagram yields only these three alternatives, so whatever is neither a handshake
      // nor a lap is car info.
      state.car.put(std::get<RtCarInfo>(*message));
    }
    // last_update is set on any decoded message, whatever its type.
    state.last_update.put(now);
  }
  ac_udp_log->debug("Received shutdown signal");
}

}  // namespace gaugelet::ac_udp
