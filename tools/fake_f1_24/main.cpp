// Plays the game's side of the F1 24 telemetry for tests and demos: writes the game's settings
// file (with the chosen port) into a Documents folder, then sends the car-telemetry packet (id 6)
// and the extended motion packet (id 13) to 127.0.0.1 at the chosen rate, from a scripted drive,
// a steady drive or a recording, until stopped (SIGINT, SIGTERM) or --seconds pass. With
// --steps N the car stands and starts its engine N times (fake_common/step_mode.hpp): each start
// is sent at once, outside the rate, and noted on standard output as "step NANOSECONDS".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "drive.hpp"
#include "f1_wire.hpp"
#include "fake_common/flags.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/step_mode.hpp"
#include "fake_common/stop_signal.hpp"
#include "gaugelet/f1_24_settings.hpp"
#include "gaugelet/udp_socket.hpp"
#include "platform/documents.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::string_view usage =
    "usage: fake_f1_24 [--documents DIR] [--port N] [--drive lap|steady]\n"
    "                  [--recording FILE.jsonl.gz] [--rate HZ] [--player-index N] [--seconds S]\n"
    "                  [--steps N]\n"
    "Writes DIR/My Games/F1 24/hardwaresettings/hardware_settings_config.xml (DIR: the user's\n"
    "Documents folder unless given), then sends packets 6 and 13 to 127.0.0.1:N.\n";

struct Options {
  std::optional<std::filesystem::path> documents;
  std::uint16_t port = 20777;
  bool steady = false;
  std::string recording;
  double rate = 60;
  std::uint8_t player_index = 0;
  double seconds = 0;       // 0: until stopped
  std::uint32_t steps = 0;  // 0: no step mode
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const auto take = [&](std::string_view flag, std::string_view value) {
    if (flag == "--documents") {
      o.documents = std::filesystem::path(value);
      return true;
    }
    if (flag == "--port") {
      return fake_common::parse_number(value, o.port);
    }
    if (flag == "--drive") {
      const bool ok = value == "lap" || value == "steady";
      o.steady = value == "steady";
      return ok;
    }
    if (flag == "--recording") {
      o.recording = value;
      return true;
    }
    if (flag == "--rate") {
      return fake_common::parse_number(value, o.rate) && o.rate > 0;
    }
    if (flag == "--player-index") {
      return fake_common::parse_number(value, o.player_index) &&
             o.player_index < fake_f1_24::car_count;
    }
    if (flag == "--seconds") {
      return fake_common::parse_number(value, o.seconds) && o.seconds >= 0;
    }
    if (flag == "--steps") {
      return fake_common::parse_number(value, o.steps) && o.steps > 0;
    }
    return false;
  };
  if (!fake_common::for_each_flag(argc, argv, take)) return std::nullopt;
  return o;
}

bool write_settings(const std::filesystem::path& file, const Options& options) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<hardware_settings_config version=\"1\">\n"
      << "  <motion>\n"
      << "    <udp enabled=\"true\" broadcast=\"false\" ip=\"127.0.0.1\" port=\"" << options.port
      << "\" sendRate=\"" << static_cast<unsigned>(options.rate)
      << "\" format=\"2024\" yourTelemetry=\"restricted\" onlineNames=\"off\" />\n"
      << "  </motion>\n"
      << "</hardware_settings_config>\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(usage.data(), stderr);
    return 2;
  }
  std::optional<fake_udp::RecordedDrive> recording;
  if (!options->recording.empty()) {
    auto loaded = fake_udp::RecordedDrive::load(options->recording);
    if (!loaded) {
      std::fprintf(stderr, "fake_f1_24: %s\n", loaded.error().c_str());
      return 1;
    }
    recording = std::move(*loaded);
  }
  std::filesystem::path documents;
  if (options->documents) {
    documents = *options->documents;
  } else if (auto found = platform::documents_folder()) {
    documents = *found;
  } else {
    std::fprintf(stderr, "fake_f1_24: no Documents folder: %s\n", found.error().c_str());
    return 1;
  }
  const auto settings_file = documents / gaugelet::f1_24::settings_relative_path;
  if (!write_settings(settings_file, *options)) {
    std::fprintf(stderr, "fake_f1_24: cannot write %s\n", settings_file.c_str());
    return 1;
  }
  auto socket = gaugelet::UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  if (!socket) {
    std::fprintf(stderr, "fake_f1_24: %s\n", socket.error().message.c_str());
    return 1;
  }
  fake_common::stop_on_signals();
  std::printf("settings %s\nsending %u\n", settings_file.c_str(), options->port);
  std::fflush(stdout);

  const asio::ip::udp::endpoint game_port{asio::ip::address_v4::loopback(), options->port};
  const auto started = Clock::now();
  const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(1.0 / options->rate));
  auto next = started;
  std::optional<fake_common::StepMode> steps;
  if (options->steps > 0) steps.emplace(options->steps, started, std::random_device{}());
  fake_f1_24::Frame frame{.player_car_index = options->player_index};
  while (!fake_common::stop_requested()) {
    const auto now = Clock::now();
    const double seconds = Seconds(now - started).count();
    if (options->seconds > 0 && seconds >= options->seconds) break;
    const bool stepped = steps && steps->advance(now);
    const auto state =
        steps ? fake_f1_24::state_from_car_state(fake_udp::standing_car_state(steps->rpm()))
        : options->steady
            ? fake_f1_24::steady_state()
            : fake_f1_24::state_from_car_state(recording ? recording->at(seconds)
                                                         : fake_udp::scripted_car_state(seconds));
    frame.session_time = static_cast<float>(seconds);
    const auto telemetry = fake_f1_24::car_telemetry_packet(state.car_telemetry, frame);
    const auto sent_at = Clock::now();
    (void)socket->send_to(telemetry, game_port);
    if (stepped) fake_common::note_step(sent_at);
    (void)socket->send_to(fake_f1_24::motion_ex_packet(state.motion, frame), game_port);
    ++frame.number;
    if (now >= next) next += period;
    std::this_thread::sleep_until(steps ? std::min(next, steps->next_change()) : next);
  }
  return 0;
}
