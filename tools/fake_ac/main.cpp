// Plays the game's side of the Assetto Corsa remote-telemetry interface for tests and demos: a UDP
// server on 127.0.0.1 that answers handshakes, streams car records to the subscriber at a given
// rate (from a scripted drive, a steady drive or a recording) and notes every request it gets on
// standard output, one line each: "handshake", "subscribe", "dismiss". With --steps N the car
// stands and, from the first subscription on, starts its engine N times
// (fake_common/step_mode.hpp): each start is sent at once, outside the rate, and noted as
// "step NANOSECONDS".
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "ac_wire.hpp"
#include "drive.hpp"
#include "fake_common/drive_options.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/start_up.hpp"
#include "fake_common/step_mode.hpp"
#include "fake_common/stop_signal.hpp"
#include "gaugelet/udp_socket.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::string_view usage =
    "usage: fake_ac [--port N] [--drive lap|steady] [--recording FILE.jsonl.gz] [--rate HZ]\n"
    "               [--stream-seconds S] [--seconds S] [--repeat N] [--nan on|off]\n"
    "               [--steps N]\n"
    "Streams for --stream-seconds after the first subscription (0: for ever), then goes quiet\n"
    "but keeps answering; ends after --seconds (0: when stopped). --repeat sends each record N\n"
    "times in a row (a game that sends faster than it updates); --nan on puts NaN in car_slope.\n";

// repeat must stay above zero because record_at divides by it. parse refuses the value 0.
struct Options {
  std::uint16_t port = 9996;
  double stream_seconds = 0;
  std::uint64_t repeat = 1;
  bool nan = false;
  fake_common::DriveOptions drive;
};

// Flags that are not this game's own go to the shared drive-flag parser. A false return marks the
// value as invalid.
std::optional<Options> parse(int argc, char** argv) {
  return fake_common::parse_options<Options>(
      argc, argv, usage, [](Options& o, std::string_view flag, std::string_view value) {
        if (flag == "--port") {
          return fake_common::parse_number(value, o.port);
        }
        if (flag == "--stream-seconds") {
          return fake_common::parse_number(value, o.stream_seconds) && o.stream_seconds >= 0;
        }
        if (flag == "--repeat") {
          return fake_common::parse_number(value, o.repeat) && o.repeat > 0;
        }
        if (flag == "--nan") {
          o.nan = value == "on";
          return value == "on" || value == "off";
        }
        return fake_common::take_drive_flag(flag, value, o.drive);
      });
}

// Flushes at once so that a test reading the pipe sees each request as soon as it arrives.
void note(const char* event) {
  std::printf("%s\n", event);
  std::fflush(stdout);
}

}  // namespace

// Exits with 2 on bad options, and with 1 if the recording will not load or the port cannot be
// bound.
int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) return 2;
  const auto& drive = options->drive;
  std::optional<fake_udp::RecordedDrive> recording;
  const auto load = [](const std::string& path) { return fake_udp::RecordedDrive::load(path); };
  if (!fake_common::load_recording("fake_ac", drive.recording, load, recording)) return 1;
  auto socket = gaugelet::UdpSocket::bind({asio::ip::address_v4::loopback(), options->port});
  if (!socket) {
    std::fprintf(stderr, "fake_ac: cannot bind port %u: %s\n", options->port,
                 socket.error().message.c_str());
    return 1;
  }
  fake_common::stop_on_signals();
  // Prints the port actually bound, so with --port 0 the caller learns the port the system chose.
  std::printf("listening %u\n", socket->local_endpoint().port());
  std::fflush(stdout);

  // The step mode's schedule begins with the first subscription.
  std::optional<fake_common::StepMode> steps;

  // Every --repeat records the game moves on; until then it sends the same record again.
  std::optional<gaugelet::ac_udp::RtCarInfo> repeated;
  const auto record_at = [&](double seconds, std::uint64_t count) {
    // The first call always builds a record, because repeated is still empty. After that, only
    // counts that are multiples of repeat build a new one.
    if (repeated && count % options->repeat != 0) return *repeated;
    gaugelet::ac_udp::RtCarInfo record;
    if (steps) {
      record = fake_ac::car_info_from_state(fake_udp::standing_car_state(steps->rpm()));
    } else if (drive.steady) {
      record = fake_ac::steady_car_info();
    } else {
      record = fake_ac::car_info_from_state(recording ? recording->at(seconds)
                                                      : fake_udp::scripted_car_state(seconds));
    }
    // The record index, wrapped at 1000, is the only field that changes in the steady drive. With
    // --repeat 10, counts 0–9 give 0 and counts 10–19 give 0.001, so the repeats are
    // byte-identical.
    record.car_position_normalized = static_cast<float>(count / options->repeat % 1000) / 1000.0f;
    if (options->nan) record.car_slope = std::numeric_limits<float>::quiet_NaN();
    repeated = record;
    return record;
  };

  const auto started = Clock::now();
  // For example, a rate of 100 Hz gives a 10 ms period.
  const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / drive.rate));
  std::optional<asio::ip::udp::endpoint> subscriber;
  std::optional<Clock::time_point> streaming_since;
  Clock::time_point next_send = started;
  std::uint64_t sent = 0;
  std::array<std::byte, 64> buffer{};

  while (!fake_common::stop_requested()) {
    const auto now = Clock::now();
    if (drive.seconds > 0 && now - started >= Seconds(drive.seconds)) break;
    // streaming_since is set only once. When the window closes, a later subscription therefore
    // does not start streaming again, although it is still answered.
    const bool streaming =
        subscriber &&
        (options->stream_seconds == 0 || now - *streaming_since < Seconds(options->stream_seconds));
    // advance is asked only while streaming, so the step schedule runs only after a subscription.
    const bool stepped = streaming && steps && steps->advance(now);
    if (streaming && (now >= next_send || stepped)) {
      const double seconds = Seconds(now - started).count();
      const auto datagram = fake_ac::car_info_datagram(record_at(seconds, sent++));
      const auto sent_at = Clock::now();
      (void)socket->send_to(datagram, *subscriber);
      if (stepped) fake_common::note_step(sent_at);
      // next_send moves on by one period but never stays behind now. At 135 ms with next_send at
      // 100 and a period of 10, it becomes 135, so a stall causes no burst to catch up.
      if (now >= next_send) next_send = std::max(next_send + period, now);
      // Goes straight back round, so a due send is not held up by a receive that could wait.
      continue;
    }
    const auto next_wake = steps ? std::min(next_send, steps->next_change()) : next_send;
    // While idle, the receive waits at most 50 ms, so stop signals and --seconds are still
    // checked.
    const auto wait = streaming ? next_wake - now : Clock::duration(std::chrono::milliseconds(50));
    auto request = socket->receive(buffer, wait);
    // Datagrams of any other size, and timeouts, are ignored.
    if (!request || request->size != gaugelet::ac_udp::request_size) continue;
    // Byte 8 selects the request: 0 handshake, 1 subscribe, 3 dismiss. Any other value is not
    // noted.
    switch (std::to_integer<int>(buffer[8])) {
      case 0:
        note("handshake");
        (void)socket->send_to(
            fake_ac::handshake_datagram("ks_fake_car", "Test Driver", "fake_ring", "gp"),
            request->sender);
        break;
      case 1:
        note("subscribe");
        subscriber = request->sender;
        if (!streaming_since) streaming_since = Clock::now();
        // Step mode starts once, at the first subscription, with a random seed, and its schedule
        // counts from streaming_since.
        if (drive.steps > 0 && !steps) {
          steps.emplace(drive.steps, *streaming_since, std::random_device{}());
        }
        // The first record after any subscription goes out at once.
        next_send = Clock::now();
        break;
      case 3:
        note("dismiss");
        // A dismiss from an address other than the current subscriber is noted but changes
        // nothing.
        if (subscriber == request->sender) subscriber.reset();
        break;
      default:
        break;
    }
  }
  return 0;
}
