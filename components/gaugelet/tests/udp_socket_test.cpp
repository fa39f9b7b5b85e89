/*
 * Tests UdpSocket on loopback sockets bound to system-chosen ports. It covers delivery with the
 * sender's endpoint, time-outs that leave the socket usable, a stop request ending a long receive,
 * a connected socket learning that its peer port is closed, and a port that a spawned child
 * process does not keep bound. _WIN32 chooses between the Windows-only and POSIX-only parts.
 */
#include "gaugelet/udp_socket.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>

// The process environment, passed to the spawned child.
extern char** environ;
#endif

namespace gaugelet {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Port 0 lets the system pick a free port at each bind, so sockets in one test do not collide.
const asio::ip::udp::endpoint any_loopback{asio::ip::address_v4::loopback(), 0};

// A socket on its own loopback port, learned afterwards through local_endpoint().
UdpSocket bound() {
  auto socket = UdpSocket::bind(any_loopback);
  EXPECT_TRUE(socket.has_value());
  return std::move(*socket);
}

TEST(UdpSocket, DeliversADatagramWithItsSender) {
  UdpSocket receiver = bound();
  UdpSocket sender = bound();
  const std::array<std::byte, 3> payload{std::byte{1}, std::byte{2}, std::byte{3}};
  ASSERT_TRUE(sender.send_to(payload, receiver.local_endpoint()).has_value());
  std::array<std::byte, 16> buffer{};
  const auto datagram = receiver.receive(buffer, 2s);
  ASSERT_TRUE(datagram.has_value()) << datagram.error().message;
  EXPECT_EQ(datagram->size, 3u);
  // The sender is identified by its bound endpoint, address and port together.
  EXPECT_EQ(datagram->sender, sender.local_endpoint());
  EXPECT_EQ(buffer[2], std::byte{3});
}

TEST(UdpSocket, ReceiveTimesOut) {
  UdpSocket socket = bound();
  std::array<std::byte, 16> buffer{};
  const auto started = Clock::now();
  const auto result = socket.receive(buffer, 50ms);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, UdpErrorKind::TimedOut);
  // The receive waits out at least its whole timeout before reporting TimedOut.
  EXPECT_GE(Clock::now() - started, 50ms);
  // The socket still works after a time-out.
  UdpSocket sender = bound();
  ASSERT_TRUE(sender.send_to(std::array<std::byte, 1>{}, socket.local_endpoint()).has_value());
  EXPECT_TRUE(socket.receive(buffer, 2s).has_value());
}

TEST(UdpSocket, StopEndsAWaitingReceivePromptly) {
  UdpSocket socket = bound();
  std::array<std::byte, 16> buffer{};
  std::stop_source stop;
  // Requests stop after 50 ms from another thread while the receive below waits up to 30 s; the
  // jthread is joined at the end of the test.
  std::jthread stopper([&] {
    std::this_thread::sleep_for(50ms);
    stop.request_stop();
  });
  const auto started = Clock::now();
  const auto result = socket.receive(buffer, 30s, stop.get_token());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, UdpErrorKind::Stopped);
  // 10 s is far below the 30 s timeout, so passing shows that the stop ended the wait.
  EXPECT_LT(Clock::now() - started, 10s);
}

#ifdef _WIN32
// Wine, where the Windows build's tests run, exports this from its ntdll; Windows does not.
bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

TEST(UdpSocket, ConnectedSocketLearnsThatThePeerPortIsClosed) {
#ifdef _WIN32
  if (running_under_wine()) {
    GTEST_SKIP() << "wine does not pass the port-unreachable report on to a connected UDP socket "
                    "(Windows does, as WSAECONNRESET)";
  }
#endif
  // A port that was just free: bind, note, close.
  asio::ip::udp::endpoint closed;
  {
    // The probe closes at the end of this block, leaving a port nothing holds at that moment.
    UdpSocket probe = bound();
    closed = probe.local_endpoint();
  }
  UdpSocket socket = bound();
  ASSERT_TRUE(socket.connect(closed).has_value());
  // Sending to the closed port makes the system report it unreachable; the connected socket's next
  // receive returns that report as ConnectionReset.
  ASSERT_TRUE(socket.send(std::array<std::byte, 12>{}).has_value());
  std::array<std::byte, 16> buffer{};
  const auto result = socket.receive(buffer, 2s);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, UdpErrorKind::ConnectionReset) << result.error().message;
}

#ifndef _WIN32
TEST(UdpSocket, AChildProcessDoesNotKeepThePortBound) {
  asio::ip::udp::endpoint endpoint;
  pid_t child = -1;
  {
    UdpSocket socket = bound();
    endpoint = socket.local_endpoint();
    char sleep_path[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = {sleep_path, seconds, nullptr};
    // The child starts while the socket is open, so it holds a copy of the socket unless the
    // descriptor closes on exec.
    ASSERT_EQ(posix_spawn(&child, sleep_path, nullptr, nullptr, argv, environ), 0);
  }
  // The child drops its copy while it starts the new program; a socket it inherited would keep
  // the port bound for as long as it lives.
  auto again = UdpSocket::bind(endpoint);
  // Up to 100 retries 20 ms apart, about 2 s in all.
  for (int i = 0; i < 100 && !again; ++i) {
    std::this_thread::sleep_for(20ms);
    again = UdpSocket::bind(endpoint);
  }
  EXPECT_TRUE(again.has_value()) << again.error().message;
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}
#endif

}  // namespace
}  // namespace gaugelet
