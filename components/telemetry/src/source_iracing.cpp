/*
 * Runs the iRacing telemetry source. A polling loop connects to the game, reads one frame, and
 * only then stores the client and announces a session in slots it shares with the session readers.
 * Each reader takes the client out of its slot for one frame read. It turns the frame into a
 * CarState with its own sample clock, then puts the client back. reset_for_search empties both
 * slots, and the loop connects only while the client slot is empty.
 */
#include <chrono>
#include <utility>

#include "concurrency/slot.hpp"
#include "concurrency/stop_wait.hpp"
#include "logging/targets.hpp"
#include "telemetry/sample_clock.hpp"
#include "telemetry/sources/iracing_conversion.hpp"
#include "telemetry/sources/iracing_source.hpp"

namespace telemetry {
namespace {

using gaugelet::IRacingClient;
using gaugelet::IRacingReadError;
using namespace std::chrono_literals;

// connect_and_wait_for_data uses one deadline for both the connect and the first frame read, so
// both together get this one budget. Its log text "within 1s" repeats this value.
constexpr auto kConnectTimeout = 1s;
// Pause between passes of the polling loop; a stop request ends the pause early.
constexpr auto kPollInterval = 1s;

logging::Target& iracing_log = logging::targets::telemetry_source_iracing;

// What the source shares with its polling loop and its sessions.
struct IRacingSlots {
  SessionSlot session;
  // Holds the connected client between reads. An empty slot makes the polling loop try to connect
  // on its next pass.
  concurrency::Slot<IRacingClient> client;
};

class IRacingSessionReader final : public SessionReader {
 public:
  // last_update seeds this reader's sample clock; the source passes its own creation time.
  IRacingSessionReader(std::shared_ptr<IRacingSlots> slots, Clock::time_point last_update)
      : slots_(std::move(slots)), clock_(last_update) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    // Taking the client leaves the slot empty while the read runs. Every path below that keeps the
    // client must put it back.
    std::optional<IRacingClient> client = slots_->client.take();
    if (!client) return TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway};

    auto frame = gaugelet::read_iracing_frame(*client, deadline);
    if (!frame) {
      const IRacingReadError::Kind kind = frame.error().kind;
      // An Abandoned read is reported as a timeout, not as a telemetry error.
      if (kind == IRacingReadError::Kind::Abandoned) return FetchTimedOut{};
      // A page that can no longer be read ends the session as a vanished game does; its client
      // is dropped, and the next search connects anew once the page is whole again.
      if (kind != IRacingReadError::Kind::Unreadable) slots_->client.put(std::move(*client));
      std::string message = "could not get sim state";
      // For these two kinds the reader's own message is added after a colon. Other kinds report
      // the fixed text alone.
      if (kind == IRacingReadError::Kind::PageRefused ||
          kind == IRacingReadError::Kind::Unreadable) {
        message += ": " + frame.error().message;
      }
      return TelemetryError{std::move(message), TelemetryErrorKind::TelemetryReadError};
    }

    // Timing is read before conversion, and the clock advances only after a frame was read. A
    // failed read leaves the clock where it was.
    const SampleTiming timing = clock_.read();
    CarState state = iracing_frame_to_car_state(*frame, timing);
    clock_.advance(timing);
    slots_->client.put(std::move(*client));
    return Fetched{std::move(state)};
  }

 private:
  std::shared_ptr<IRacingSlots> slots_;
  // Per-reader clock; read() gives the timing for one sample, and advance() moves past it.
  SampleClock clock_;
};

class IRacingSource final : public TelemetrySource {
 public:
  explicit IRacingSource(IRacingConnector connect) : connect_(std::move(connect)) {}

  std::string_view kind_text() const override { return "iRacing"; }
  logging::Target& log_target() const override { return iracing_log; }
  SessionSlot& session_slot() override { return slots_->session; }

  // Clearing drops any stored client and session, so the next poll pass connects from scratch.
  void reset_for_search() override {
    slots_->client.clear();
    slots_->session.clear();
  }

  std::unique_ptr<SessionReader> open_session() override {
    // Each reader shares the source's slots through the shared pointer. Its clock starts at the
    // source's creation time, not when the session opens.
    return std::make_unique<IRacingSessionReader>(slots_, created_);
  }

  void poll(std::stop_token stop) override {
    iracing_log->debug("starting iRacing polling loop");
    for (;;) {
      if (stop.stop_requested()) {
        iracing_log->debug("stopping iRacing polling loop");
        return;
      }
      // Connects only while no client is stored; once a session is up, the loop just waits.
      if (!slots_->client.has_value()) connect_and_wait_for_data(stop);
      concurrency::wait_unless_stopped(stop, kPollInterval);
    }
  }

 private:
  // Announces the session only once the game has delivered a sample.
  void connect_and_wait_for_data(const std::stop_token& stop) {
    iracing_log->debug("attempting to connect to iRacing");
    // The same deadline bounds the connect and the first frame read below.
    const Clock::time_point deadline = Clock::now() + kConnectTimeout;
    std::optional<IRacingClient> client = connect_(deadline, stop);
    if (!client) {
      // A stop request also ends the connect early; the timeout message is left out in that case.
      if (!stop.stop_requested()) iracing_log->debug("no data being sent within 1s");
      return;
    }
    iracing_log->debug("connected to iRacing");
    // The client is kept only if a frame actually arrives. Otherwise it is dropped on return, and
    // the next pass tries again.
    const auto frame = gaugelet::read_iracing_frame(*client, deadline, stop);
    if (!frame) {
      if (frame.error().kind == IRacingReadError::Kind::Abandoned) {
        if (!stop.stop_requested()) iracing_log->debug("no data being sent within 1s");
      } else {
        iracing_log->debug("no data: {}", frame.error().message);
      }
      return;
    }
    // The client is stored before the session is announced, so it is in its slot by the time the
    // session appears.
    slots_->client.put(std::move(*client));
    // iRacing sessions are always announced with telemetry version 0.
    slots_->session.put(SessionInfo{Game::IRacing, 0});
    iracing_log->debug("got data");
  }

  IRacingConnector connect_;
  std::shared_ptr<IRacingSlots> slots_ = std::make_shared<IRacingSlots>();
  const Clock::time_point created_ = Clock::now();
};

}  // namespace

// Takes any connector with the deadline-and-stop signature that poll uses, so the connection step
// can be swapped.
std::unique_ptr<TelemetrySource> make_iracing_source(IRacingConnector connect) {
  return std::make_unique<IRacingSource>(std::move(connect));
}

std::unique_ptr<TelemetrySource> make_iracing_source() {
  // Default connector: it forwards the deadline and stop token to gaugelet::connect_iracing.
  return make_iracing_source([](Clock::time_point deadline, std::stop_token stop) {
    return gaugelet::connect_iracing(deadline, std::move(stop));
  });
}

}  // namespace telemetry
