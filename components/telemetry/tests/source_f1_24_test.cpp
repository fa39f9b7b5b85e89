/*
 * Tests the F1 24 source against a fake game thread that sends UDP packets to the port named in a
 * settings file inside a temporary Documents folder. Polling should find the session; a reader
 * then returns increasing speeds while packets arrive. After the game falls silent it returns
 * zeroed states and then a read error. A search then empties the slot. A stop request must end a
 * connection attempt still waiting for packets. The fixture's SetUp must finish before the source
 * is made, since the source finds the port through the settings file and XDG_DOCUMENTS_DIR.
 */
#include <gtest/gtest.h>

// These tests point the game's settings file at a temporary Documents folder through
// XDG_DOCUMENTS_DIR. On Windows the Documents folder is the user's known folder, which a test
// must not write into, so they run on POSIX only.
#ifndef _WIN32

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "gaugelet/f1_24_settings.hpp"
#include "gaugelet/udp_socket.hpp"
#include "telemetry/sources/f1_24.hpp"

namespace telemetry {
namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;
using gaugelet::UdpSocket;

// A Documents folder whose settings file names a free port, and a game that sends car-telemetry
// packets (speed counting up) to it while `sending` is set.
class F124SourceTest : public testing::Test {
 protected:
  void SetUp() override {
    documents_ =
        std::filesystem::temp_directory_path() / ("f1-source-test-" + std::to_string(::getpid()));
    // The previous value is kept so TearDown can restore it, or unset the variable if there was
    // none.
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) saved_ = old;
    setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
    // Binding to port 0 lets the system choose a free port, which the settings file below then
    // names for the source.
    port_ = UdpSocket::bind({asio::ip::address_v4::loopback(), 0})->local_endpoint().port();
    const auto file = documents_ / gaugelet::f1_24::settings_relative_path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<hardware_settings_config><udp enabled=\"true\" port=\"" << port_
                        << "\" sendRate=\"60\"/></hardware_settings_config>";
    // Sends one packet about every 5 ms while sending_ is set. While it is clear the loop keeps
    // sleeping, so clearing it makes the game fall silent without ending the thread.
    game_ = std::jthread([this](std::stop_token stop) {
      auto socket = UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
      const asio::ip::udp::endpoint target{asio::ip::address_v4::loopback(), port_};
      std::uint16_t speed = 100;
      while (!stop.stop_requested()) {
        if (sending_) {
          std::vector<std::byte> packet(29 + 60 * 22);
          packet[6] = std::byte{6};
          // Incremented before each copy, so every packet carries a larger speed than the one
          // before, as the first test's increasing-speed check needs.
          ++speed;
          std::memcpy(packet.data() + 29, &speed, sizeof speed);
          (void)socket->send_to(packet, target);
        }
        std::this_thread::sleep_for(5ms);
      }
    });
  }
  void TearDown() override {
    // Assigning an empty jthread requests stop and joins the sender first, so it no longer runs
    // when the environment is restored and the folder removed.
    game_ = {};
    if (saved_) {
      setenv("XDG_DOCUMENTS_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_DOCUMENTS_DIR");
    }
    std::filesystem::remove_all(documents_);
  }

  // Short timings keep each test brief: 300 ms of silence ends a session, and attempts are retried
  // every 50 ms within a 2 s limit.
  F124SourceOptions fast_options() const {
    F124SourceOptions options;
    options.connect.timings = {.receive_timeout = 100ms, .silence_limit = 300ms};
    options.connect.retry_pause = 50ms;
    options.connect_limit = 2s;
    return options;
  }

  std::filesystem::path documents_;
  std::optional<std::string> saved_;
  std::uint16_t port_ = 0;
  // Atomic because the game thread reads it while the test thread writes it.
  std::atomic<bool> sending_{true};
  std::jthread game_;
};

TEST_F(F124SourceTest, FindsTheSessionAndReadsUntilTheGameFallsSilent) {
  auto source = make_f1_24_source(fast_options());
  EXPECT_EQ(source->kind_text(), "F1 24");
  EXPECT_EQ(source->log_target().name(), "telemetry::source::f1_24");
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  ASSERT_TRUE(eventually([&] { return source->session_slot().has_value(); }));
  EXPECT_EQ(source->session_slot().get(), (SessionInfo{Game::F1_24, 0}));
  // Polling is stopped once the slot holds a session; the reader opened afterwards reads through
  // the client that polling connected.
  polling.request_stop();
  polling.join();

  auto reader = source->open_session();
  float previous = 0;
  for (int i = 0; i < 3; ++i) {
    const auto result = reader->get_telemetry(Clock::now() + 1s);
    ASSERT_TRUE(std::holds_alternative<Fetched>(result));
    EXPECT_GT(std::get<Fetched>(result).state.speed_kph, previous);
    previous = std::get<Fetched>(result).state.speed_kph;
  }

  // Silence: zeroed car states for a while, then the session's reads fail.
  sending_ = false;
  bool saw_zero = false;
  std::optional<TelemetryError> error;
  // At most 200 reads, each bounded by a 1 s deadline, so the test cannot loop forever if no error
  // ever comes.
  for (int i = 0; i < 200 && !error; ++i) {
    const auto result = reader->get_telemetry(Clock::now() + 1s);
    if (const auto* fetched = std::get_if<Fetched>(&result)) {
      saw_zero = saw_zero || fetched->state.speed_kph == 0.0f;
    } else {
      ASSERT_TRUE(std::holds_alternative<TelemetryError>(result));
      error = std::get<TelemetryError>(result);
    }
  }
  EXPECT_TRUE(saw_zero);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error,
            (TelemetryError{"could not get sim state", TelemetryErrorKind::TelemetryReadError}));

  // The client went back into the slot; a search empties it.
  source->reset_for_search();
  EXPECT_FALSE(source->session_slot().has_value());
  EXPECT_EQ(std::get<TelemetryError>(reader->get_telemetry(Clock::now() + 1s)),
            (TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway}));
}

TEST_F(F124SourceTest, StopEndsAPendingConnection) {
  // With no packets the connection never succeeds. The 5 s retry pause and limit mean only a
  // prompt reaction to the stop can meet the 1 s bound at 192.
  sending_ = false;
  F124SourceOptions options = fast_options();
  options.connect.retry_pause = 5s;
  options.connect_limit = 5s;
  auto source = make_f1_24_source(options);
  std::jthread polling([&](std::stop_token stop) { source->poll(stop); });
  std::this_thread::sleep_for(300ms);
  const auto stop_requested = Clock::now();
  polling.request_stop();
  polling.join();
  EXPECT_LT(Clock::now() - stop_requested, 1s);
  EXPECT_FALSE(source->session_slot().has_value());
}

}  // namespace
}  // namespace telemetry

#endif
