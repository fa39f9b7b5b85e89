/*
 * Wraps one asio UDP socket together with its own io_context and offers blocking calls that map
 * error codes onto UdpError kinds. receive starts an asynchronous receive and drives the context
 * itself until the handler runs, the timeout passes, or the stop token asks to stop. Every path
 * lets the handler run before returning, so the caller's buffer and datagram are never written
 * after receive returns. Refused or reset connections are reported as ConnectionReset, separately
 * from other errors.
 */
#include "gaugelet/udp_socket.hpp"

#include <algorithm>
#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/post.hpp>
#include <optional>
#include <utility>

#include "concurrency/stop_wait.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

namespace gaugelet {
namespace {

UdpError other_error(const asio::error_code& code) {
  return UdpError{UdpErrorKind::Other, code.message()};
}

bool is_closed_port(const asio::error_code& code) {
  return code == asio::error::connection_refused || code == asio::error::connection_reset;
}

// Child processes must not inherit the socket: one that outlives us would keep the port bound.
void keep_from_children(asio::ip::udp::socket& socket) {
#ifdef _WIN32
  const SOCKET handle = socket.native_handle();
  // The return value is ignored; if the call fails, the socket stays inheritable.
  SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
#else
  const int fd = socket.native_handle();
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
#endif
}

using Outcome = std::optional<std::pair<asio::error_code, std::size_t>>;

// Runs a started receive until its handler has run (`outcome` set), `timeout` is up, or `stop`
// cancels it.
#ifdef _WIN32
// No stop callback on Windows (see concurrency::wait_until): the receive runs in short slices and
// a stop request found between them cancels it.
void run_receive(asio::io_context& io, asio::ip::udp::socket& socket, const Outcome& outcome,
                 std::chrono::steady_clock::duration timeout, const std::stop_token& stop) {
  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + timeout;
  while (!outcome && !stop.stop_requested()) {
    const auto left = deadline - Steady::now();
    // Time is up with the receive still pending; receive itself cancels it.
    if (left <= Steady::duration::zero()) return;
    // Runs in slices of at most kStopCheckInterval, so a stop request is noticed within one slice.
    io.run_for(std::min<Steady::duration>(left, concurrency::kStopCheckInterval));
  }
  // Stopped with the receive pending: cancel it, then run until the aborted handler has set
  // `outcome`; receive reports that result as Stopped.
  if (!outcome) {
    asio::error_code ignored;
    socket.cancel(ignored);
    io.restart();
    io.run();
  }
}
#else
void run_receive(asio::io_context& io, asio::ip::udp::socket& socket, const Outcome&,
                 std::chrono::steady_clock::duration timeout, const std::stop_token& stop) {
  // The callback runs on whichever thread requests the stop. Posting the cancel moves it onto the
  // thread inside run_for, so the socket is only touched from that thread.
  std::stop_callback on_stop(stop, [&io, &socket] {
    asio::post(io, [&socket] {
      asio::error_code ignored;
      socket.cancel(ignored);
    });
  });
  // Returns once the handler has run and no work is left, or when the timeout passes.
  io.run_for(timeout);
}
#endif

}  // namespace

UdpSocket::UdpSocket(std::unique_ptr<asio::io_context> io,
                     std::unique_ptr<asio::ip::udp::socket> socket)
    : io_(std::move(io)), socket_(std::move(socket)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The socket goes before the context it was made on.
    socket_ = std::move(other.socket_);
    io_ = std::move(other.io_);
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  // A moved-from object holds no socket and has nothing to close.
  if (!socket_) return;
  asio::error_code ignored;
  socket_->close(ignored);
}

std::expected<UdpSocket, UdpError> UdpSocket::bind(const asio::ip::udp::endpoint& local) {
  // A concurrency hint of 1: this context is only ever run from the calling thread.
  auto io = std::make_unique<asio::io_context>(1);
  auto socket = std::make_unique<asio::ip::udp::socket>(*io);
  asio::error_code code;
  socket->open(local.protocol(), code);
  if (!code) {
    // Set before bind, so the port is never held through an inheritable handle.
    keep_from_children(*socket);
    socket->bind(local, code);
  }
  if (code) return std::unexpected(other_error(code));
  return UdpSocket(std::move(io), std::move(socket));
}

std::expected<void, UdpError> UdpSocket::connect(const asio::ip::udp::endpoint& peer) {
  asio::error_code code;
  socket_->connect(peer, code);
  if (code) return std::unexpected(other_error(code));
  return {};
}

std::expected<void, UdpError> UdpSocket::send(std::span<const std::byte> bytes) {
  asio::error_code code;
  socket_->send(asio::buffer(bytes.data(), bytes.size()), 0, code);
  if (code) {
    return std::unexpected(
        UdpError{is_closed_port(code) ? UdpErrorKind::ConnectionReset : UdpErrorKind::Other,
                 code.message()});
  }
  return {};
}

std::expected<void, UdpError> UdpSocket::send_to(std::span<const std::byte> bytes,
                                                 const asio::ip::udp::endpoint& peer) {
  asio::error_code code;
  socket_->send_to(asio::buffer(bytes.data(), bytes.size()), peer, 0, code);
  if (code) return std::unexpected(other_error(code));
  return {};
}

std::expected<Datagram, UdpError> UdpSocket::receive(std::span<std::byte> buffer,
                                                     std::chrono::steady_clock::duration timeout,
                                                     std::stop_token stop) {
  if (stop.stop_requested()) return std::unexpected(UdpError{UdpErrorKind::Stopped, "stopped"});

  Outcome outcome;
  Datagram datagram;
  // Needed because the previous call's run left the context stopped.
  io_->restart();
  socket_->async_receive_from(
      asio::buffer(buffer.data(), buffer.size()), datagram.sender,
      [&outcome](const asio::error_code& code, std::size_t size) { outcome.emplace(code, size); });
  run_receive(*io_, *socket_, outcome, timeout, stop);
  if (!outcome) {
    // Time is up: cancel the receive and let its handler run before the buffer goes away.
    asio::error_code ignored;
    socket_->cancel(ignored);
    io_->restart();
    io_->run();
    // A handler aborted by this cancel counts as a timeout. A receive that completed just before
    // the cancel keeps its result and is handled below.
    if (!outcome || outcome->first == asio::error::operation_aborted) {
      return std::unexpected(UdpError{UdpErrorKind::TimedOut, "timed out"});
    }
  }
  // Drain a cancel posted by a stop that came in after the receive had completed.
  io_->restart();
  // A stop that arrived after completion may have posted a cancel; polling runs it now, while the
  // socket and context are still valid.
  io_->poll();

  const auto& [code, size] = *outcome;
  // By this point only a cancel posted for a stop can have aborted the receive.
  if (code == asio::error::operation_aborted) {
    return std::unexpected(UdpError{UdpErrorKind::Stopped, "stopped"});
  }
  if (is_closed_port(code)) {
    return std::unexpected(UdpError{UdpErrorKind::ConnectionReset, code.message()});
  }
  if (code) return std::unexpected(other_error(code));
  datagram.size = size;
  return datagram;
}

asio::ip::udp::endpoint UdpSocket::local_endpoint() const {
  asio::error_code ignored;
  return socket_->local_endpoint(ignored);
}

}  // namespace gaugelet
