// The probe against games that misbehave, each test in private namespaces of its own (an empty
// /dev/shm and a network of its own): a game page that shrinks under the reader, and a flood of
// garbage datagrams on the F1 24 port, which listens on every interface.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "fake_common/testing/child_process.hpp"
#include "fake_common/testing/private_namespaces.hpp"
#include "gaugelet/udp_socket.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/tone.hpp"
#include "seat_capture/virtual_seat.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using concurrency::testing::eventually;
using fake_common::testing::ChildProcess;
using fake_common::testing::run_in_private_namespaces;
using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  // Written over the page in place, as the game would fill it again.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t found = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++found;
  }
  return found;
}

// A test folder, and the probe started in it with its standard output and error in files.
class ProbeRun {
 public:
  ProbeRun(const std::string& tag, const std::string& environment, const std::string& arguments)
      : folder_(fs::temp_directory_path() / ("drevane-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    probe_.emplace(std::vector<std::string>{"/bin/sh", "-c",
                                            "exec env " + environment + " '" DREVANE_PROBE "' " +
                                                arguments + " >'" + (folder_ / "out").string() +
                                                "' 2>'" + (folder_ / "err").string() + "'"});
  }
  ~ProbeRun() {
    probe_.reset();
    fs::remove_all(folder_);
  }

  const fs::path& folder() const { return folder_; }
  std::string out() const { return read_file(folder_ / "out"); }
  std::string err() const { return read_file(folder_ / "err"); }
  bool running() { return probe_->running(); }

 private:
  fs::path folder_;
  std::optional<ChildProcess> probe_;
};

struct ShrunkPage {
  std::string game;  // as the probe names the game's session
  std::vector<std::string> game_command;
  std::string page;  // the page's file in /dev/shm
};

// The game is paused while its page is short (its own writes through its mapping would hit the
// shrunk page), as the page's maker might shrink it between two samples.
TEST(ProbeInPrivateNamespaces, OutlivesAShrunkGamePageEndsTheSessionAndFindsTheGameAgain) {
  if (!run_in_private_namespaces()) return;
  ProbeRun probe("shrunk-page", "DREVANE_LOG=info", "");
  const ShrunkPage cases[] = {
      {"ACC", {FAKE_ACC, "--drive", "steady"}, "acpmf_graphics"},
      {"ACC", {FAKE_ACC, "--drive", "steady"}, "acpmf_physics"},
      {"iRacing", {FAKE_IRACING, "--script", "steady"}, "IRSDKMemMapFileName"},
  };
  for (const ShrunkPage& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string started = "{\"StartSession\":{\"game\":\"" + c.game + "\"";
    const std::string stopped = "\"StopSession\"";
    const std::size_t starts = count(probe.out(), started);
    const std::size_t stops = count(probe.out(), stopped);
    const std::size_t shrank = count(probe.err(), "shrank");

    ChildProcess game(c.game_command);
    ASSERT_TRUE(eventually([&] { return count(probe.out(), started) > starts; }, 30s))
        << probe.err();
    game.signal(SIGSTOP);
    const fs::path page = fs::path("/dev/shm") / c.page;
    const std::string whole = read_file(page);
    fs::resize_file(page, 0);

    EXPECT_TRUE(eventually([&] { return count(probe.out(), stopped) > stops; }, 10s));
    EXPECT_TRUE(probe.running()) << probe.err();
    EXPECT_GT(count(probe.err(), "shrank"), shrank) << probe.err();

    write_file(page, whole);
    game.signal(SIGCONT);
    EXPECT_TRUE(eventually([&] { return count(probe.out(), started) > starts + 1; }, 30s))
        << probe.err();
    game.stop();
    EXPECT_TRUE(eventually([&] { return count(probe.out(), stopped) > stops + 1; }, 10s));
  }
  EXPECT_TRUE(probe.running()) << probe.err();
}

TEST(ProbeInPrivateNamespaces, AFloodOfGarbageDatagramsCostsAFewLogLinesAndTheSeatPlaysOn) {
  if (!run_in_private_namespaces()) return;
  seat_capture::VirtualSeat seat(seat_capture::VirtualSeat::Kind::Seat);
  seat_capture::MonitorCapture capture(seat.sink(), seat.channels(), seat.channel_map());
  const std::uint16_t port = 20777;
  const fs::path documents =
      fs::temp_directory_path() / ("drevane-flood-docs-" + std::to_string(::getpid()));
  fs::create_directories(documents);
  ChildProcess game({FAKE_F1_24, "--documents", documents.string(), "--port", std::to_string(port),
                     "--drive", "steady"});
  ProbeRun probe("flood", "XDG_DOCUMENTS_DIR='" + documents.string() + "'", "--play");
  ASSERT_TRUE(eventually(
      [&] {
        return count(probe.out(), "{\"StartSession\":{\"game\":\"F1 24\"") == 1 &&
               count(probe.err(), "playing stream") == 1;
      },
      30s))
      << probe.err();

  const std::size_t lines_before = count(probe.err(), "\n");
  const std::size_t states_before = count(probe.out(), "{\"CarState\":");
  auto sender = gaugelet::UdpSocket::bind({asio::ip::address_v4::loopback(), 0});
  ASSERT_TRUE(sender.has_value());
  const asio::ip::udp::endpoint target{asio::ip::address_v4::loopback(), port};
  const std::vector<std::byte> garbage(3);
  const auto flood_time = 4s;
  std::size_t sent = 0;
  for (const auto end = Clock::now() + flood_time; Clock::now() < end;) {
    for (int i = 0; i < 1000; ++i) sent += sender->send_to(garbage, target).has_value() ? 1 : 0;
  }
  const auto frames = capture.last_frames(seat_capture::kCaptureRate / 4);
  const std::size_t lines = count(probe.err(), "\n") - lines_before;
  const std::size_t states = count(probe.out(), "{\"CarState\":") - states_before;
  std::cout << sent << " garbage datagrams in " << flood_time.count() << " s: " << lines
            << " log lines, " << states << " car states\n";

  EXPECT_TRUE(probe.running()) << probe.err();
  EXPECT_GT(sent, 10'000u);
  EXPECT_LE(lines, 8u) << probe.err();  // "No header", then a count every few seconds
  EXPECT_GE(states, 40u);               // the session goes on
  bool playing = false;
  for (std::uint16_t channel = 0; channel < seat.channels(); ++channel) {
    playing = playing || seat_capture::channel_rms(frames, seat.channels(), channel) > 0.01;
  }
  EXPECT_TRUE(playing);
  fs::remove_all(documents);
}

}  // namespace
