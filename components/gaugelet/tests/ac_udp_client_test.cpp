#include "gaugelet/ac_udp_client.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"

namespace gaugelet::ac_udp {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The game's side of the conversation, played by the test.
class TestGame {
 public:
  TestGame() : socket_(std::move(*UdpSocket::bind({asio::ip::address_v4::loopback(), 0}))) {}

  asio::ip::udp::endpoint endpoint() const { return socket_.local_endpoint(); }

  // The next request's operation and who sent it; none when nothing came in time.
  std::optional<std::int32_t> next_request(Clock::duration timeout = 5s) {
    std::array<std::byte, 64> buffer{};
    auto datagram = socket_.receive(buffer, timeout);
    if (!datagram) return std::nullopt;
    client_ = datagram->sender;
    EXPECT_EQ(datagram->size, request_size);
    std::int32_t fields[3];
    std::memcpy(fields, buffer.data(), sizeof(fields));
    EXPECT_EQ(fields[0], 0);
    EXPECT_EQ(fields[1], 1);
    return fields[2];
  }

  void send(std::size_t size, std::size_t marker_offset = 0, float marker = 0) {
    std::vector<std::byte> datagram(size);
    if (marker_offset + sizeof(float) <= size)
      std::memcpy(datagram.data() + marker_offset, &marker, sizeof(float));
    ASSERT_TRUE(socket_.send_to(datagram, client_).has_value());
  }
  void send_car(float speed) { send(car_info_size, 8, speed); }
  // Answers the client's handshake and expects its subscription.
  void shake_hands() {
    EXPECT_EQ(next_request(), static_cast<int>(Operation::Handshake));
    send(handshake_response_size);
    EXPECT_EQ(next_request(), static_cast<int>(Operation::Subscribe));
  }

 private:
  UdpSocket socket_;
  asio::ip::udp::endpoint client_;
};

ClientOptions fast_options(const asio::ip::udp::endpoint& game,
                           std::chrono::milliseconds receive_timeout = 200ms) {
  return ClientOptions{.game = game,
                       .subscribe = true,
                       .receive_timeout = receive_timeout,
                       .pause_after_failure = 20ms};
}

using concurrency::testing::eventually;

TEST(AcUdpClient, HandshakesSubscribesAndPublishesCarRecords) {
  TestGame game;
  // Long enough that the session is not reset while the test talks to the client.
  auto client = AssettoCorsaUdpClient::start(fast_options(game.endpoint(), 1000ms));
  ASSERT_TRUE(client.has_value()) << client.error();
  auto receiver = (*client)->subscribe();

  game.shake_hands();
  ASSERT_TRUE(eventually([&] { return (*client)->state().handshake.has_value(); }));

  game.send_car(88.0f);
  ASSERT_EQ(receiver.changed_for(5s), CarRecordChannel::Wait::Changed);
  ASSERT_TRUE(eventually([&] { return (*client)->state().car.has_value(); }));
  const auto latest = receiver.borrow_and_mark();
  ASSERT_TRUE(std::holds_alternative<RtCarInfo>(latest));
  EXPECT_EQ(std::get<RtCarInfo>(latest).speed_kmh, 88.0f);
  EXPECT_TRUE((*client)->state().last_update.has_value());

  // A lap record is kept as well; a datagram of another size is skipped.
  game.send(lap_size);
  game.send(100);
  game.send_car(90.0f);
  ASSERT_TRUE(eventually([&] {
    auto car = (*client)->state().car.get();
    return car && car->speed_kmh == 90.0f;
  }));
  EXPECT_TRUE((*client)->state().lap.has_value());
}

// Datagrams that are no records (of no record's size) cost one log line and a count every few
// seconds, not a line each; the records among them are still published.
TEST(AcUdpClient, AFloodOfOddDatagramsIsLoggedAtABoundedRate) {
  TestGame game;
  logging::testing::LogCapture log({logging::targets::telemetry_ac_udp_client.name()},
                                   spdlog::level::debug);
  auto client = AssettoCorsaUdpClient::start(fast_options(game.endpoint(), 1000ms));
  ASSERT_TRUE(client.has_value()) << client.error();
  auto receiver = (*client)->subscribe();
  game.shake_hands();

  for (int i = 0; i < 2000; ++i) game.send(7);
  // The flood may fill the client's receive queue: the record is sent until it is taken.
  ASSERT_TRUE(eventually([&] {
    game.send_car(120.0f);
    const auto car = (*client)->state().car.get();
    return car && car->speed_kmh == 120.0f;
  }));
  EXPECT_EQ(log.count("Ignoring a datagram of 7 bytes"), 1u);
}

TEST(AcUdpClient, SilenceAfterAHandshakeStartsOver) {
  TestGame game;
  auto client = AssettoCorsaUdpClient::start(fast_options(game.endpoint()));
  ASSERT_TRUE(client.has_value());
  game.shake_hands();
  game.send_car(50.0f);
  ASSERT_TRUE(eventually([&] { return (*client)->state().car.has_value(); }));

  // The game goes quiet: one receive time-out empties every slot, then a new handshake follows.
  EXPECT_EQ(game.next_request(), static_cast<int>(Operation::Handshake));
  const auto& state = (*client)->state();
  EXPECT_FALSE(state.handshake.has_value());
  EXPECT_FALSE(state.car.has_value());
  EXPECT_FALSE(state.last_update.has_value());
}

TEST(AcUdpClient, DestroyingSendsOneDismissAndClosesTheChannel) {
  TestGame game;
  ClientOptions options = fast_options(game.endpoint());
  options.receive_timeout = 5s;  // the client must not wait this out when it is destroyed
  auto client = AssettoCorsaUdpClient::start(options);
  ASSERT_TRUE(client.has_value());
  auto receiver = (*client)->subscribe();

  const auto started = Clock::now();
  client->reset();
  EXPECT_LT(Clock::now() - started, 2s);
  EXPECT_EQ(game.next_request(1s), static_cast<int>(Operation::Dismiss));
  EXPECT_EQ(game.next_request(300ms), std::nullopt);
  EXPECT_EQ(receiver.changed_for(1s), CarRecordChannel::Wait::Closed);
}

TEST(AcUdpClient, KeepsHandshakingWhileTheGamePortIsClosed) {
  asio::ip::udp::endpoint closed;
  {
    TestGame gone;
    closed = gone.endpoint();
  }
  auto client = AssettoCorsaUdpClient::start(fast_options(closed));
  ASSERT_TRUE(client.has_value());
  // Nothing answers; the client must stay alive and keep trying. A game that appears on the
  // port later is found.
  std::this_thread::sleep_for(300ms);
  auto socket = UdpSocket::bind(closed);
  ASSERT_TRUE(socket.has_value()) << socket.error().message;
  std::array<std::byte, 64> buffer{};
  auto request = socket->receive(buffer, 5s);
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(buffer[8], std::byte{0});  // handshake
}

}  // namespace
}  // namespace gaugelet::ac_udp
