// Plays the game's side of the F1 24 telemetry for tests and demos: writes the game's settings
// file (with the chosen port) into a Documents folder, then sends the car-telemetry packet (id 6)
// and the extended motion packet (id 13) to 127.0.0.1 at the chosen rate, from a scripted drive,
// a steady drive or a recording, until stopped (SIGINT, SIGTERM) or --seconds pass. With
// --steps N the car stands and starts its engine N times (fake_common/step_mode.hpp): each start
// is sent at once, outside the rate, and noted on standard output as "step NANOSECONDS".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "drive.hpp"
#include "f1_wire.hpp"
#include "fake_common/drive_options.hpp"
#include "fake_common/paced_loop.hpp"
#include "fake_common/parse_number.hpp"
#include "fake_common/start_up.hpp"
#include "fake_common/stop_signal.hpp"
#include "gaugelet/f1_24_settings.hpp"
#include "gaugelet/udp_socket.hpp"
#include "platform/documents.hpp"

namespace {

constexpr std::string_view usage =
    "usage: fake_f1_24 [--documents DIR] [--port N] [--drive lap|steady]\n"
    "                  [--recording FILE.jsonl.gz] [--rate HZ] [--player-index N] [--seconds S]\n"
    "                  [--steps N]\n"
    "Writes DIR/My Games/F1 24/hardwaresettings/hardware_settings_config.xml (DIR: the user's\n"
    "Documents folder unless given), then sends packets 6 and 13 to 127.0.0.1:N.\n";

struct Options {
  std::optional<std::filesystem::path> documents;
  std::uint16_t port = 20777;
  std::uint8_t player_index = 0;
  fake_common::DriveOptions drive;
};

std::optional<Options> parse(int argc, char** argv) {
  return fake_common::parse_options<Options>(
      argc, argv, usage, [](Options& o, std::string_view flag, std::string_view value) {
        if (flag == "--documents") {
          o.documents = std::filesystem::path(value);
          return true;
        }
        if (flag == "--port") {
          return fake_common::parse_number(value, o.port);
        }
        if (flag == "--player-index") {
          return fake_common::parse_number(value, o.player_index) &&
                 o.player_index < fake_f1_24::car_count;
        }
        return fake_common::take_drive_flag(flag, value, o.drive);
      });
}

bool write_settings(const std::filesystem::path& file, const Options& options) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<hardware_settings_config version=\"1\">\n"
      << "  <motion>\n"
      << "    <udp enabled=\"true\" broadcast=\"false\" ip=\"127.0.0.1\" port=\"" << options.port
      << "\" sendRate=\"" << static_cast<unsigned>(options.drive.rate)
      << "\" format=\"2024\" yourTelemetry=\"restricted\" onlineNames=\"off\" />\n"
      << "  </motion>\n"
      << "</hardware_settings_config>\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) return 2;
  const auto& drive = options->drive;
  std::optional<fake_udp::RecordedDrive> recording;
  const auto load = [](const std::string& path) { return fake_udp::RecordedDrive::load(path); };
  if (!fake_common::load_recording("fake_f1_24", drive.recording, load, recording)) return 1;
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
  fake_f1_24::Frame frame{.player_car_index = options->player_index};
  fake_common::run_paced(
      drive.rate, drive.seconds, drive.steps, [&](const fake_common::Turn& turn) {
        const auto state =
            turn.steps
                ? fake_f1_24::state_from_car_state(fake_udp::standing_car_state(turn.steps->rpm()))
            : drive.steady ? fake_f1_24::steady_state()
                           : fake_f1_24::state_from_car_state(
                                 recording ? recording->at(turn.seconds)
                                           : fake_udp::scripted_car_state(turn.seconds));
        frame.session_time = static_cast<float>(turn.seconds);
        const auto telemetry = fake_f1_24::car_telemetry_packet(state.car_telemetry, frame);
        const auto sent_at = fake_common::StepMode::Clock::now();
        (void)socket->send_to(telemetry, game_port);
        (void)socket->send_to(fake_f1_24::motion_ex_packet(state.motion, frame), game_port);
        ++frame.number;
        return std::optional(sent_at);
      });
  return 0;
}
