#include "gaugelet/f1_24_client.hpp"

// These tests point the game's settings file at a temporary Documents folder through
// XDG_DOCUMENTS_DIR. On Windows the Documents folder is the user's known folder, which a test
// must not write into, so they run on POSIX only.
#ifndef _WIN32

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "gaugelet/f1_24_settings.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"

namespace gaugelet::f1_24 {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::uint16_t free_port() {
  auto probe = UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  return probe->local_endpoint().port();
}

// An IPv4 address of this machine other than loopback, if it has one.
std::optional<asio::ip::address_v4> network_address() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<asio::ip::address_v4> found;
  for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    const asio::ip::address_v4 address(ntohl(inet->sin_addr.s_addr));
    if (!address.is_loopback()) found = address;
  }
  ::freeifaddrs(list);
  return found;
}

std::vector<std::byte> car_telemetry_packet(std::uint16_t speed) {
  std::vector<std::byte> bytes(29 + 60 * 22);
  bytes[6] = std::byte{6};
  std::memcpy(bytes.data() + 29, &speed, sizeof speed);
  return bytes;
}

// A Documents folder with the game's settings file naming `port`, and a game that sends
// car-telemetry packets to that port while `sending` is set.
class F124ClientTest : public testing::Test {
 protected:
  void SetUp() override {
    documents_ =
        std::filesystem::temp_directory_path() / ("f1-client-test-" + std::to_string(::getpid()));
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) saved_ = old;
    setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
    port_ = free_port();
  }
  void TearDown() override {
    game_ = {};
    if (saved_) {
      setenv("XDG_DOCUMENTS_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_DOCUMENTS_DIR");
    }
    std::filesystem::remove_all(documents_);
  }

  void write_settings(const std::string& enabled = "true") {
    const auto file = documents_ / settings_relative_path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<hardware_settings_config><motion><udp enabled=\"" << enabled
                        << "\" port=\"" << port_ << "\" sendRate=\"60\"/></motion>"
                        << "</hardware_settings_config>";
  }

  // The game sends to `address`: this machine's loopback or one of its network addresses.
  void start_game(asio::ip::address_v4 address = asio::ip::address_v4::loopback()) {
    game_ = std::jthread([this, address](std::stop_token stop) {
      auto socket = UdpSocket::bind({asio::ip::address_v4::any(), 0});
      const asio::ip::udp::endpoint target{address, port_};
      std::uint16_t speed = 100;
      while (!stop.stop_requested()) {
        if (sending_) (void)socket->send_to(car_telemetry_packet(speed++), target);
        std::this_thread::sleep_for(10ms);
      }
    });
  }

  ConnectOptions fast_options() const {
    return ConnectOptions{.timings = {.receive_timeout = 100ms, .silence_limit = 400ms},
                          .retry_pause = 50ms};
  }

  std::filesystem::path documents_;
  std::optional<std::string> saved_;
  std::uint16_t port_ = 0;
  std::atomic<bool> sending_{true};
  std::jthread game_;
};

// A player who points the game at this machine's network address (or forwards telemetry from
// another machine) is heard, not only a game that sends to loopback.
TEST_F(F124ClientTest, HearsAGameThatSendsToTheMachinesNetworkAddress) {
  const auto address = network_address();
  if (!address) GTEST_SKIP() << "this machine has no network address besides loopback";
  write_settings();
  start_game(*address);
  auto client = connect_f1_24(fast_options(), {}, Clock::now() + 10s);
  ASSERT_TRUE(client.has_value());
  const auto state = (*client)->receive_state();
  ASSERT_TRUE(state.has_value());
  EXPECT_GE(state->car_telemetry.speed, 100);
}

TEST_F(F124ClientTest, ConnectsOnTheConfiguredPortAndReadsPackets) {
  write_settings("false");  // a disabled setting is only logged
  start_game();
  auto client = connect_f1_24(fast_options(), {}, Clock::now() + 10s);
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ((*client)->local_endpoint().port(), port_);
  EXPECT_EQ((*client)->local_endpoint().address(), asio::ip::address_v4::any());
  const auto first = (*client)->receive_state();
  const auto second = (*client)->receive_state();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_GE(first->car_telemetry.speed, 100);
  EXPECT_GT(second->car_telemetry.speed, first->car_telemetry.speed);
}

TEST_F(F124ClientTest, SilenceGivesZeroSnapshotsThenAnError) {
  write_settings();
  start_game();
  auto client = connect_f1_24(fast_options(), {}, Clock::now() + 10s);
  ASSERT_TRUE(client.has_value());
  sending_ = false;
  // What is still queued drains; the first time-out after it gives the zeroed snapshot.
  bool zeroed = false;
  for (int i = 0; i < 100 && !zeroed; ++i) {
    const auto state = (*client)->receive_state();
    ASSERT_TRUE(state.has_value());
    zeroed = *state == F124State{};
  }
  EXPECT_TRUE(zeroed);

  std::this_thread::sleep_for(400ms);
  const auto after_limit = (*client)->receive_state();
  ASSERT_FALSE(after_limit.has_value());
  EXPECT_EQ(after_limit.error().kind, UdpErrorKind::TimedOut);

  sending_ = true;  // the game comes back
  std::optional<std::uint16_t> speed;
  for (int i = 0; i < 50 && !speed; ++i) {
    if (auto state = (*client)->receive_state(); state && state->car_telemetry.speed != 0) {
      speed = state->car_telemetry.speed;
    }
  }
  EXPECT_TRUE(speed.has_value());
}

// Anyone on the network can send to the port: a flood of datagrams too short for a header costs
// a line or two of log, not one line each, and the game's packets among them are still read.
TEST_F(F124ClientTest, AFloodOfHeaderlessDatagramsIsLoggedAtABoundedRate) {
  auto socket = UdpSocket::bind({asio::ip::address_v4::loopback(), port_});
  ASSERT_TRUE(socket.has_value());
  F124Client client(std::move(*socket), fast_options().timings);
  auto sender = UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  const asio::ip::udp::endpoint target{asio::ip::address_v4::loopback(), port_};
  logging::testing::LogCapture log(logging::targets::gaugelet_f1_24_state);

  const std::vector<std::byte> garbage(5);
  for (std::uint16_t i = 1; i <= 2000; ++i) {
    ASSERT_TRUE(sender->send_to(garbage, target).has_value());
    ASSERT_TRUE(client.receive_state().has_value());
    if (i % 100 == 0) {
      ASSERT_TRUE(sender->send_to(car_telemetry_packet(i), target).has_value());
      const auto state = client.receive_state();
      ASSERT_TRUE(state.has_value());
      EXPECT_EQ(state->car_telemetry.speed, i);
    }
  }
  EXPECT_EQ(log.count("No header"), 1u);
  EXPECT_LE(log.lines().size(), 2u);  // the first, and a count if the flood outlasted a period
}

TEST_F(F124ClientTest, ATimeOutBeforeAnyDatagramIsAnError) {
  write_settings();
  auto socket = UdpSocket::bind({asio::ip::address_v4::loopback(), port_});
  ASSERT_TRUE(socket.has_value());
  F124Client client(std::move(*socket), fast_options().timings);
  const auto state = client.receive_state();
  ASSERT_FALSE(state.has_value());
  EXPECT_EQ(state.error().kind, UdpErrorKind::TimedOut);
}

TEST_F(F124ClientTest, FailedAttemptsEndAtTheDeadline) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const std::vector<Case> cases = {
      {"no settings file", [] {}},
      {"no udp element",
       [this] {
         const auto file = documents_ / settings_relative_path;
         std::filesystem::create_directories(file.parent_path());
         std::ofstream(file) << "<hardware_settings_config/>";
       }},
      {"game silent", [this] { write_settings(); }},
  };
  for (const auto& c : cases) {
    c.prepare();
    const auto started = Clock::now();
    auto client = connect_f1_24(fast_options(), {}, started + 400ms);
    ASSERT_FALSE(client.has_value()) << c.name;
    EXPECT_EQ(client.error(), ConnectEnd::TimedOut) << c.name;
    EXPECT_GE(Clock::now() - started, 400ms) << c.name;
    EXPECT_LT(Clock::now() - started, 5s) << c.name;
  }
}

TEST_F(F124ClientTest, StopEndsTheRetryPause) {
  ConnectOptions options = fast_options();
  options.retry_pause = 60s;
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(100ms);
    stop.request_stop();
  });
  const auto started = Clock::now();
  auto client = connect_f1_24(options, stop.get_token(), started + 60s);
  ASSERT_FALSE(client.has_value());
  EXPECT_EQ(client.error(), ConnectEnd::Stopped);
  EXPECT_LT(Clock::now() - started, 10s);
}

}  // namespace
}  // namespace gaugelet::f1_24

#endif
