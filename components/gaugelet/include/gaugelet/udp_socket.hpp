#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <stop_token>
#include <string>

namespace gaugelet {

enum class UdpErrorKind {
  ConnectionReset,  // the peer's port is closed (a connected socket learns it from the system)
  TimedOut,         // nothing arrived within the wait
  Stopped,          // the wait's stop token was triggered
  Other,
};

struct UdpError {
  UdpErrorKind kind = UdpErrorKind::Other;
  std::string message;
};

struct Datagram {
  std::size_t size = 0;
  asio::ip::udp::endpoint sender;
};

// A UDP socket whose receives wait at most a given time and return early when their stop token
// is triggered. One thread uses a socket at a time.
class UdpSocket {
 public:
  static std::expected<UdpSocket, UdpError> bind(const asio::ip::udp::endpoint& local);

  UdpSocket(UdpSocket&&) noexcept = default;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  ~UdpSocket();

  // Fixes the peer for send() and lets later receives report a closed peer port.
  std::expected<void, UdpError> connect(const asio::ip::udp::endpoint& peer);
  std::expected<void, UdpError> send(std::span<const std::byte> bytes);
  std::expected<void, UdpError> send_to(std::span<const std::byte> bytes,
                                        const asio::ip::udp::endpoint& peer);

  // Receives one datagram into `buffer` (a longer datagram is cut to the buffer's size).
  std::expected<Datagram, UdpError> receive(std::span<std::byte> buffer,
                                            std::chrono::steady_clock::duration timeout,
                                            std::stop_token stop = {});

  asio::ip::udp::endpoint local_endpoint() const;

 private:
  UdpSocket(std::unique_ptr<asio::io_context> io, std::unique_ptr<asio::ip::udp::socket> socket);

  std::unique_ptr<asio::io_context> io_;
  std::unique_ptr<asio::ip::udp::socket> socket_;
};

}  // namespace gaugelet
