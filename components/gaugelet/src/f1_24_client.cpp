/*
 * Connects to the F1 24 UDP telemetry stream and turns its datagrams into an F124State.
 * connect_f1_24 repeats attempt until one succeeds, a stop is requested or the deadline passes.
 * Each attempt rereads the game's settings, binds a socket to their ip and port, and must receive
 * a first datagram before it counts. F124Client owns one receive buffer and the state that every
 * datagram updates in place. It also keeps one rate limiter per kind of bad datagram, and their
 * held-back counts are reported at the start of each receive.
 */
#include "gaugelet/f1_24_client.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "concurrency/stop_wait.hpp"
#include "gaugelet/f1_24_settings.hpp"
#include "logging/targets.hpp"

namespace gaugelet::f1_24 {
namespace {

using Clock = std::chrono::steady_clock;

logging::Target& f1_24_log = logging::targets::gaugelet_f1_24;

logging::Target& state_log = logging::targets::gaugelet_f1_24_state;

// How often a flood of bad datagrams is reported, at most, per kind.
constexpr auto bad_datagram_log_interval = std::chrono::seconds(5);

// One connection attempt; the error text says why it failed.
std::expected<std::unique_ptr<F124Client>, std::string> attempt(const ConnectOptions& options,
                                                                Clock::time_point deadline) {
  // The settings are read again on every attempt, so a port changed in the game between attempts
  // is picked up.
  auto settings = read_f1_24_settings();
  if (!settings) return std::unexpected(display_text(settings.error()));
  auto socket = UdpSocket::bind({settings->ip, settings->port});
  if (!socket) return std::unexpected(socket.error().message);
  auto client = std::make_unique<F124Client>(std::move(*socket), options.timings);
  // The first receive waits no longer than the receive timeout or the time left before the
  // deadline, and never a negative span; once the deadline has passed, the wait is zero.
  const auto wait = std::min<Clock::duration>(
      options.timings.receive_timeout, std::max<Clock::duration>(deadline - Clock::now(), {}));
  // A fresh client has seen no data yet, so a timeout here comes back as an error, not as an empty
  // state, and the attempt fails.
  if (auto first = client->receive_state(wait); !first) {
    return std::unexpected(first.error().message);
  }
  return client;
}

}  // namespace

F124Client::F124Client(UdpSocket socket, ClientTimings timings)
    : socket_(std::move(socket)),
      timings_(timings),
      no_header_log_(bad_datagram_log_interval),
      truncated_log_(bad_datagram_log_interval),
      player_out_of_range_log_(bad_datagram_log_interval) {}

std::expected<F124State, UdpError> F124Client::receive_state() {
  return receive_state(timings_.receive_timeout);
}

std::expected<F124State, UdpError> F124Client::receive_state(Clock::duration max_wait) {
  // The buffer is cleared before each receive; only the first received->size bytes are passed on.
  buffer_.fill(std::byte{0});
  // Whatever the caller asks, the wait is capped by the configured receive timeout.
  auto received =
      socket_.receive(buffer_, std::min<Clock::duration>(max_wait, timings_.receive_timeout));
  const Clock::time_point now = Clock::now();
  // Held-back counts are flushed before this receive's own outcome is logged, even when the
  // receive failed.
  log_held_back(now);
  if (!received) {
    if (received.error().kind != UdpErrorKind::TimedOut) {
      f1_24_log->error("Socket error: {}", received.error().message);
      return std::unexpected(received.error());
    }
    f1_24_log->error("Time out");
    // A timeout within silence_limit of the last datagram is not a loss: the state is reset to its
    // defaults and returned. With a 2 s limit, for example, a timeout 1 s after the last datagram
    // yields an empty state, and one 3 s after yields the error.
    if (data_seen_ && now - last_datagram_ < timings_.silence_limit) {
      state_ = F124State{};
      return state_;
    }
    return std::unexpected(received.error());
  }

  data_seen_ = true;
  last_datagram_ = now;
  const std::span<const std::byte> datagram(buffer_.data(), received->size);
  // The datagram updates state_ in place; its outcome only decides what gets logged.
  log_bad_datagram(apply_f1_24_datagram(state_, datagram), datagram.size(), now);
  return state_;
}

// Only the three malformed outcomes log, each through its own limiter; the well-formed outcomes
// fall through silently.
void F124Client::log_bad_datagram(PacketOutcome outcome, std::size_t size, Clock::time_point now) {
  switch (outcome) {
    case PacketOutcome::NoHeader:
      if (no_header_log_.admit(now)) state_log->error("No header");
      break;
    case PacketOutcome::Truncated:
      if (truncated_log_.admit(now)) {
        state_log->debug("Skipping a truncated packet of {} bytes", size);
      }
      break;
    case PacketOutcome::PlayerOutOfRange:
      if (player_out_of_range_log_.admit(now)) {
        state_log->debug("Skipping a packet whose player car lies outside its {} bytes", size);
      }
      break;
    case PacketOutcome::CarTelemetry:
    case PacketOutcome::MotionEx:
    case PacketOutcome::OtherPacket:
      break;
  }
}

void F124Client::log_held_back(Clock::time_point now) {
  if (const auto count = no_header_log_.take_held_back(now)) {
    state_log->error("No header: {} more datagrams too short for a header", *count);
  }
  if (const auto count = truncated_log_.take_held_back(now)) {
    state_log->debug("Skipped {} more truncated packets", *count);
  }
  if (const auto count = player_out_of_range_log_.take_held_back(now)) {
    state_log->debug("Skipped {} more packets whose player car lies outside them", *count);
  }
}

std::expected<std::unique_ptr<F124Client>, ConnectEnd> connect_f1_24(const ConnectOptions& options,
                                                                     std::stop_token stop,
                                                                     Clock::time_point deadline) {
  // Stop is tested before the deadline, so a stop requested after the deadline still reports
  // Stopped.
  while (true) {
    if (stop.stop_requested()) return std::unexpected(ConnectEnd::Stopped);
    if (Clock::now() >= deadline) return std::unexpected(ConnectEnd::TimedOut);
    auto client = attempt(options, deadline);
    if (client) {
      f1_24_log->info("F1 24 client connected successfully");
      return std::move(*client);
    }
    f1_24_log->debug("F1 24 connection attempt failed: {}", client.error());
    f1_24_log->info("retry");
    // The pause is shortened to the time left, so the loop wakes at the deadline and returns
    // TimedOut at its top. If wait_unless_stopped returns false, the stop ends the loop as
    // Stopped.
    const auto pause = std::min<Clock::duration>(
        options.retry_pause, std::max<Clock::duration>(deadline - Clock::now(), {}));
    if (!concurrency::wait_unless_stopped(stop, pause)) return std::unexpected(ConnectEnd::Stopped);
  }
}

}  // namespace gaugelet::f1_24
