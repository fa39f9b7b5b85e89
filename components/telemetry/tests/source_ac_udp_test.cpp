/*
 * Tests the AC UDP source against a fake game on loopback. TestGame answers handshakes, remembers
 * its subscriber and streams records from its own thread. Each test polls the source on a jthread
 * until a session appears (or not), stops polling, and only then opens readers. The streaming and
 * vary flags change the game's behaviour mid-test, and its handshake and dismiss counters show
 * what the source sent. The cases cover normal reads, the source's deadline against an earlier
 * caller deadline, a channel closed by reset_for_search, unchanging records, and passes that end
 * without data.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "gaugelet/udp_socket.hpp"
#include "telemetry/sources/ac_udp.hpp"

namespace telemetry {
namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;
using gaugelet::UdpSocket;
namespace ac = gaugelet::ac_udp;

// The game's side, played by the test on its own thread: answers handshakes and, once
// subscribed, sends car records whose speed counts up (or stays fixed when `vary` is off).
class TestGame {
 public:
  // Port 0 on loopback lets the system pick a free port. The thread starts in the body, after
  // socket_ and endpoint_ are initialised, so serve never sees a half-built object.
  TestGame() : socket_(std::move(*UdpSocket::bind({asio::ip::address_v4::loopback(), 0}))) {
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  // Stopping and joining first ends serve, which polls the stop token at least every 5 ms, before
  // the socket it uses is destroyed.
  ~TestGame() {
    thread_.request_stop();
    thread_.join();
  }

  asio::ip::udp::endpoint endpoint() const { return endpoint_; }

  std::atomic<bool> streaming{true};
  std::atomic<bool> vary{true};
  std::atomic<int> handshakes{0};
  std::atomic<int> dismisses{0};
  std::atomic<float> speed{100.0f};

 private:
  // The 5 ms receive timeout also paces the stream: when no request arrives, one record goes out
  // per timeout.
  void serve(std::stop_token stop) {
    std::array<std::byte, 64> buffer{};
    std::optional<asio::ip::udp::endpoint> subscriber;
    while (!stop.stop_requested()) {
      // Only 12-byte datagrams count as requests. The operation byte at offset 8 picks handshake,
      // subscribe or dismiss, and any other value is ignored.
      if (auto request = socket_.receive(buffer, 5ms, stop); request && request->size == 12) {
        const auto operation = std::to_integer<int>(buffer[8]);
        if (operation == 0) {
          ++handshakes;
          (void)socket_.send_to(std::vector<std::byte>(ac::handshake_response_size),
                                request->sender);
        } else if (operation == 1) {
          // A new subscribe replaces the earlier subscriber, so only the latest one receives
          // records.
          subscriber = request->sender;
        } else if (operation == 3) {
          ++dismisses;
          subscriber.reset();
        }
      }
      if (subscriber && streaming) {
        std::vector<std::byte> record(ac::car_info_size);
        // With vary on, the speeds read 101, 102, 103 and so on. With it off, every record carries
        // the same 100.
        const float value = vary ? (speed = speed + 1.0f) : speed.load();
        // Only these four bytes are set; the rest of the record stays zero.
        std::memcpy(record.data() + 8, &value, sizeof value);
        (void)socket_.send_to(record, *subscriber);
      }
    }
  }

  UdpSocket socket_;
  // This relies on socket_ being declared, and so initialised, before endpoint_.
  const asio::ip::udp::endpoint endpoint_ = socket_.local_endpoint();
  std::jthread thread_;
};

// The short receive timeout and pause keep failed rounds quick. data_wait sets how long a polling
// pass waits for usable records: 700 ms forces passes to end, and 10 min shows that stop ends the
// wait.
AcSourceOptions options_for(const TestGame& game, std::chrono::milliseconds data_wait = 10s) {
  AcSourceOptions options;
  options.client.game = game.endpoint();
  options.client.receive_timeout = 300ms;
  options.client.pause_after_failure = 20ms;
  options.data_wait = data_wait;
  return options;
}

TEST(AcSource, FindsASessionAndReadsCarRecords) {
  TestGame game;
  auto source = make_ac_source(options_for(game));
  EXPECT_EQ(source->kind_text(), "AC");
  EXPECT_EQ(source->log_target().name(), "telemetry::source::ac");
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  ASSERT_TRUE(eventually([&] { return source->session_slot().has_value(); }));
  EXPECT_EQ(source->session_slot().get(), (SessionInfo{Game::AssettoCorsa, 0}));
  // Polling is stopped before open_session, so the reader is the only thing taking records.
  polling.request_stop();
  polling.join();

  auto reader = source->open_session();
  float previous = 0;
  // Three fetches must show strictly rising speeds, because vary is on.
  for (int i = 0; i < 3; ++i) {
    const auto result = reader->get_telemetry(Clock::now() + 2s);
    ASSERT_TRUE(std::holds_alternative<Fetched>(result));
    const CarState& state = std::get<Fetched>(result).state;
    EXPECT_GT(state.speed_kph, previous);
    EXPECT_GE(state.ms_since_last_update, 0.0);
    previous = state.speed_kph;
  }

  // The game stops sending: a fresh session reader takes the latest record once, then the
  // source's own one-second deadline passes before the caller's.
  game.streaming = false;
  // The pause lets records still in flight land, so the fresh reader has a latest record to take.
  std::this_thread::sleep_for(50ms);
  reader = source->open_session();
  ASSERT_TRUE(std::holds_alternative<Fetched>(reader->get_telemetry(Clock::now() + 2s)));
  const auto stalled = reader->get_telemetry(Clock::now() + 5s);
  ASSERT_TRUE(std::holds_alternative<TelemetryError>(stalled));
  EXPECT_EQ(std::get<TelemetryError>(stalled),
            (TelemetryError{"deadline has elapsed", TelemetryErrorKind::TelemetryReadError}));
  // The receiver was destroyed with the failed fetch.
  EXPECT_EQ(std::get<TelemetryError>(reader->get_telemetry(Clock::now() + 2s)),
            (TelemetryError{"no car info receiver", TelemetryErrorKind::TelemetryReadError}));

  // Resetting must dismiss the subscription at the game and empty the session slot.
  source->reset_for_search();
  EXPECT_TRUE(eventually([&] { return game.dismisses.load() == 1; }));
  EXPECT_FALSE(source->session_slot().has_value());
}

TEST(AcSource, AnEarlierCallerDeadlineTimesTheFetchOut) {
  TestGame game;
  auto source = make_ac_source(options_for(game));
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  ASSERT_TRUE(eventually([&] { return source->session_slot().has_value(); }));
  polling.request_stop();
  polling.join();
  game.streaming = false;
  std::this_thread::sleep_for(50ms);
  auto reader = source->open_session();
  ASSERT_TRUE(std::holds_alternative<Fetched>(reader->get_telemetry(Clock::now() + 2s)));
  // A 200 ms deadline comes before the source's own one, so the fetch returns FetchTimedOut rather
  // than an error.
  EXPECT_TRUE(std::holds_alternative<FetchTimedOut>(reader->get_telemetry(Clock::now() + 200ms)));
}

TEST(AcSource, AClosedChannelEndsTheSession) {
  TestGame game;
  auto source = make_ac_source(options_for(game));
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  ASSERT_TRUE(eventually([&] { return source->session_slot().has_value(); }));
  polling.request_stop();
  polling.join();
  game.streaming = false;
  std::this_thread::sleep_for(50ms);
  auto reader = source->open_session();
  ASSERT_TRUE(std::holds_alternative<Fetched>(reader->get_telemetry(Clock::now() + 2s)));
  std::jthread closer([&] {
    std::this_thread::sleep_for(100ms);
    source->reset_for_search();  // destroys the client, which closes the channel
  });
  // This fetch is blocked when the reset lands, well before its 5 s deadline, so the close and not
  // a timeout decides the result.
  const auto result = reader->get_telemetry(Clock::now() + 5s);
  ASSERT_TRUE(std::holds_alternative<TelemetryError>(result));
  EXPECT_EQ(std::get<TelemetryError>(result),
            (TelemetryError{"channel closed", TelemetryErrorKind::ClientGoneAway}));
}

TEST(AcSource, IdenticalRecordsAreNoSessionAndStopIsHonouredDuringTheWait) {
  TestGame game;
  game.vary = false;
  auto source = make_ac_source(options_for(game, 10min));
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  ASSERT_TRUE(eventually([&] { return game.handshakes.load() >= 1; }));
  // Half a second of identical speeds must not be taken for a session.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(source->session_slot().has_value());

  const auto stop_requested = Clock::now();
  polling.request_stop();
  polling.join();
  // Stop must end a pass whose 10 min data wait has barely begun.
  EXPECT_LT(Clock::now() - stop_requested, 2s);
  // The loop let its client go (dismissed) and installed nothing.
  EXPECT_TRUE(eventually([&] { return game.dismisses.load() == 1; }));
  EXPECT_FALSE(source->session_slot().has_value());
  EXPECT_EQ(
      std::get<TelemetryError>(source->open_session()->get_telemetry(Clock::now() + 1s)).message,
      "no car info receiver");
}

TEST(AcSource, APassWithoutDataStartsOverWithANewClient) {
  TestGame game;
  // The game accepts the subscription but sends nothing, so every pass runs out its 700 ms.
  game.streaming = false;
  auto source = make_ac_source(options_for(game, 700ms));
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  // Each pass ends after 700 ms with a dismiss; the next pass handshakes anew.
  EXPECT_TRUE(
      eventually([&] { return game.dismisses.load() >= 1 && game.handshakes.load() >= 2; }));
  EXPECT_FALSE(source->session_slot().has_value());
  // Once records flow and vary, a later pass finds the session.
  game.streaming = true;
  EXPECT_TRUE(eventually([&] { return source->session_slot().has_value(); }));
}

}  // namespace
}  // namespace telemetry
