// The real program on a virtual seat: drevane under Xvfb with a home of its own reaches
// its set-up, writes the default files and streams the car state of a running game (the fake ACC)
// to the page. The events are watched through the program's own trace of what it emits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/paths.hpp"
#include "concurrency/testing/eventually.hpp"
#include "default_files.hpp"
#include "platform/testing/file_text.hpp"
#include "platform/testing/private_home.hpp"

namespace setup {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using platform::testing::read_file;

int run(const std::string& command) { return std::system(command.c_str()); }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A command started in a process group of its own, ended with the whole group.
class Background {
 public:
  Background(const std::string& command, const fs::path& pid_file) : pid_file_(pid_file) {
    run("setsid sh -c 'echo $$ > " + pid_file.string() + "; exec " + command + "' &");
    concurrency::testing::eventually([&] { return !read_file(pid_file_).empty(); });
  }
  ~Background() {
    const std::string pid = read_file(pid_file_);
    if (!pid.empty())
      run("kill -TERM -" + pid + " 2>/dev/null; sleep 0.5; kill -KILL -" + pid + " 2>/dev/null");
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  fs::path pid_file_;
};

class DrevaneStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("drevane-start-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    platform::testing::use_private_home(folder_ / "home");
    ASSERT_EQ(run(std::string(VIRTUAL_SEAT) + " start " + quoted(folder_ / "pulse") + " " +
                  seat_kind() + " >/dev/null"),
              0);
  }
  // What the sound server offers: the seat, the debug device or nothing (scripts/virtual-seat).
  virtual std::string seat_kind() const { return "seat"; }
  // The program's environment: the virtual seat's sound server.
  std::string environment() const {
    return "XDG_RUNTIME_DIR=" + quoted(folder_ / "pulse") +
           " PULSE_SERVER=unix:" + quoted(folder_ / "pulse" / "pulse" / "native") +
           " SDL_AUDIODRIVER=pulseaudio";
  }
  // The program's virtual display. Its group is ended by a signal, after which xvfb-run cannot
  // remove a temporary folder of its own: the Xauthority file is kept in the test's folder.
  std::string virtual_display() const {
    return "xvfb-run -a -f " + quoted(folder_ / "Xauthority") + " ";
  }
  void TearDown() override {
    run(std::string(VIRTUAL_SEAT) + " stop " + quoted(folder_ / "pulse") + " >/dev/null 2>&1");
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

TEST_F(DrevaneStart, ReachesSetupWritesTheDefaultFilesAndStreamsTheGame) {
  const fs::path log = folder_ / "drevane.log";
  const auto started = std::chrono::steady_clock::now();
  Background drevane("env " + environment() + " DREVANE_LOG=info,app_lib::events=trace " +
                         virtual_display() + DREVANE + " >/dev/null 2>" + quoted(log),
                     folder_ / "drevane.pid");
  const auto logged = [&](const std::string& text) {
    return read_file(log).find(text) != std::string::npos;
  };
  ASSERT_TRUE(
      concurrency::testing::eventually([&] { return logged("app_state {\"setup\":true}"); }, 30s))
      << read_file(log);
  const auto setup_took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(logged("Setup complete"));
  EXPECT_TRUE(logged("Found seat: Tarvel 8 Channel Seat. Seat configuration: [Channels: 8]"));

  // The files of a first start, byte for byte.
  const fs::path config = folder_ / "home" / "Documents" / app::kProductName / "config";
  EXPECT_EQ(read_file(config / "settings.json"), R"({
  "effectSetName": "INTERNAL:IMMERSIVE",
  "gain": {
    "seat": 80,
    "backrest": 80
  }
})");
  for (const auto& [title, text] : default_presets(48000)) {
    EXPECT_EQ(read_file(config / (title + ".json")), text) << title;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 4);

  // A running game: its car states reach the page.
  Background game(std::string(FAKE_ACC) + " --drive lap --seconds 30 >/dev/null 2>&1",
                  folder_ / "game.pid");
  EXPECT_TRUE(concurrency::testing::eventually([&] { return logged("car_state {\"lap\":"); }, 20s))
      << read_file(log);
  EXPECT_TRUE(concurrency::testing::eventually([&] { return logged("is_connected false"); }, 10s));
  std::cout << "set-up reached after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(setup_took).count()
            << " ms (Xvfb and window start included)\n";
}

class DrevaneWithoutSeat : public DrevaneStart {
 protected:
  std::string seat_kind() const override { return "none"; }
};

// With standard output a file, each line leaves when it is written: set-up logs its failure on
// standard error only after the seat search has printed its lines, so they are in the file by then.
TEST_F(DrevaneWithoutSeat, TheSearchLinesReachAFileAsTheyAreWritten) {
  const fs::path out = folder_ / "drevane.out";
  const fs::path log = folder_ / "drevane.log";
  Background drevane("env " + environment() + " " + virtual_display() + DREVANE + " >" +
                         quoted(out) + " 2>" + quoted(log),
                     folder_ / "drevane.pid");
  ASSERT_TRUE(concurrency::testing::eventually(
      [&] { return read_file(log).find("Setup failed: NoDeviceFoundError") != std::string::npos; },
      30s))
      << read_file(log);
  const std::string first_attempt =
      "No matching output device found for: \"\" [channels: 8]\n"
      "Available output devices: \n"
      "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" [channels: 2]\n"
      "Available output devices: \n";
  EXPECT_TRUE(read_file(out).starts_with(first_attempt)) << read_file(out);
}

}  // namespace
}  // namespace setup
