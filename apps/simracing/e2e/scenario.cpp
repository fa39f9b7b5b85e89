/*
 * Sets up and takes down one end-to-end run, then measures the seat's sound for the tests. SetUp
 * makes a folder named after this process with a private home, the log setting and an empty
 * dialog-answers file. It then creates the display, the seat and the monitor capture, and only
 * then starts the program, so the program finds them when it starts. start_program and
 * restart_program go through the driver and the page and wait until the program reports it is set
 * up. TearDown ends the program before anything it uses is released, prints the logs if the test
 * failed, and deletes the folder. The level helpers all read the monitor's latest frames,
 * converting a time window into a frame count with frames_in.
 */
#include "scenario.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/paths.hpp"
#include "concurrency/testing/eventually.hpp"
#include "platform/testing/file_text.hpp"
#include "platform/testing/private_home.hpp"
#include "seat_capture/tone.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using platform::testing::read_file;

// The process of WebKit's that runs the page.
constexpr std::string_view kWebProcess = "WebKitWebProcess";

// Multiplies before dividing so that windows shorter than a second keep their frames; a 250 ms
// window at rate R gives 250·R/1000 frames, with any fraction dropped.
std::size_t frames_in(std::chrono::milliseconds window) {
  return static_cast<std::size_t>(window.count()) * seat_capture::kCaptureRate / 1000;
}

// Gives "<suite>-<test>", such as "PresetFiles-CreatedEditedExportedAndImportedAgain"; it needs a
// test to be running, since current_test_info is read without a check.
std::string scenario_name() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(test->test_suite_name()) + "-" + test->name();
}

}  // namespace

void Scenario::SetUp() {
  // The folder is named by process id so test processes running side by side stay apart;
  // remove_all clears anything left by an earlier run that had the same id.
  folder_ = fs::temp_directory_path() / ("drevane-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder_);
  platform::testing::use_private_home(folder_ / "home");
  // The program's trace of every event it sends the page, for the log shown on failure.
  setenv("DREVANE_LOG", "info,app_lib::events=trace", 1);
  // The file is created empty before the program can read the variable; answer_dialog only appends
  // to it from here on.
  std::ofstream(folder_ / "dialog-answers.txt").flush();
  setenv("DREVANE_DIALOG_ANSWERS", (folder_ / "dialog-answers.txt").c_str(), 1);

  display_ = std::make_unique<VirtualDisplay>();
  seat_ = std::make_unique<seat_capture::VirtualSeat>(seat_capture::VirtualSeat::Kind::Seat);
  // An idle null sink stalls its clients: the capture is attached before the program plays.
  monitor_ = std::make_unique<seat_capture::MonitorCapture>(seat_->sink(), seat_->channels(),
                                                            seat_->channel_map());
  start_program();
}

void Scenario::start_program() {
  // The driver and the program it starts write their standard output and error to the log, each
  // start after the one before.
  auto started = shell_gtk::testing::WebDriver::start_logged(DREVANE_PROGRAM, {"--automation"},
                                                             folder_ / "drevane.log");
  // A failed ASSERT returns from start_program only, not from the test, which is why
  // restart_program runs end_program under ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(started.has_value()) << started.error();
  driver_ = std::move(*started);
  page_ = std::make_unique<Page>(*driver_);

  const auto loaded =
      driver_->wait_for("return document.readyState === 'complete' && !!window.__DREVANE__;", 60s);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  // The state's value must equal {"setup": true} exactly; an extra field would keep this waiting
  // until the 30 s limit.
  ASSERT_TRUE(concurrency::testing::eventually(
      [&] {
        const auto state = page_->invoke("get_app_state");
        return state && (*state)["value"] == nlohmann::json{{"setup", true}};
      },
      30s))
      << "drevane never finished its set-up";
}

bool Scenario::running(std::string_view name) const {
  // Environment entries end in a NUL each: the whole entry, not a prefix of another's value.
  const std::string home = std::string(1, '\0') + "HOME=" + (folder_ / "home").string() + '\0';
  // Entries in /proc that are not processes, and processes whose exe link cannot be read, fail
  // read_symlink and are skipped.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    const auto exe = fs::read_symlink(entry.path() / "exe", error);
    if (error || exe.filename() != name) continue;
    // The leading NUL lets the first variable in environ match as well: "\0HOME=/x/home\0" is
    // found even when HOME comes first.
    if (('\0' + read_file(entry.path() / "environ")).find(home) != std::string::npos) return true;
  }
  return false;
}

void Scenario::end_program() {
  // The page holds a reference to the driver, so it has to go first; destroying the driver ends
  // the session.
  page_.reset();
  driver_.reset();
  // Only the file name is compared with the exe link's file name, so the build directory does not
  // matter.
  const std::string program = fs::path(DREVANE_PROGRAM).filename();
  ASSERT_TRUE(concurrency::testing::eventually([&] { return !running(program); }, 30s))
      << "drevane did not end when its window closed";
  // The program ends its page's web process before it exits.
  EXPECT_FALSE(running(kWebProcess)) << "drevane left its web process behind";
}

void Scenario::restart_program() {
  ASSERT_NO_FATAL_FAILURE(end_program());
  start_program();
}

::testing::AssertionResult Scenario::resize_window(WindowSize size) {
  if (auto resized = driver_->set_window_size(size.width, size.height); !resized) {
    return ::testing::AssertionFailure() << "resize to " << size.name() << ": " << resized.error();
  }
  // Only the page's inner size is checked, which comes out equal to the requested width and
  // height.
  return page_->wait_until("return innerWidth === arguments[0] && innerHeight === arguments[1];",
                           {size.width, size.height});
}

void Scenario::TearDown() {
  // The program ends while its display and seat are still there, as it does for a user.
  if (driver_) end_program();
  if (HasFailure()) {
    // Only the tail of each log is printed, so a long run does not flood the output.
    constexpr std::size_t kShown = 12000;
    const auto report = [](std::string_view title, const std::string& text) {
      std::cout << "---- " << title << " (last " << kShown << " characters)\n"
                << (text.size() > kShown ? text.substr(text.size() - kShown) : text) << "\n----\n";
    };
    report("drevane.log", log());
    if (seat_) report("sound server's log", seat_->daemon_log());
  }
  // Resources are released in reverse order of creation; these resets do nothing after end_program
  // has already cleared the first two.
  page_.reset();
  driver_.reset();
  monitor_.reset();
  seat_.reset();
  display_.reset();
  // The error is swallowed so that cleaning up never throws inside TearDown.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

fs::path Scenario::config_folder() const { return documents() / app::kProductName / "config"; }

std::string Scenario::log() const { return read_file(folder_ / "drevane.log"); }

::testing::AssertionResult Scenario::open_home() {
  // Each step returns the first failure it meets, naming the step that found nothing.
  if (auto opened = page_->click("Menu"); !opened) return opened;
  if (auto chosen = page_->click("SETUP"); !chosen) return chosen;
  return page_->wait_for_text("General Setup");
}

::testing::AssertionResult Scenario::play_test_recording(const std::string& name) {
  if (auto arrived = page_->go_to("/telemetry-recording/"); !arrived) return arrived;
  if (auto shown = page_->wait_for_text("Telemetry Recording"); !shown) return shown;
  // The row is picked by its label, such as "Play Engine", and its own Start button is clicked.
  return page_->click_beside("Play " + name, "Start");
}

void Scenario::answer_dialog(const std::string& answer) {
  // Appends one line per call and never truncates the file.
  std::ofstream(folder_ / "dialog-answers.txt", std::ios::app) << answer << '\n';
}

void Scenario::screenshot(const std::string& name) {
  const auto file = fs::path(DREVANE_ARTIFACTS_DIR) / (scenario_name() + "-" + name + ".png");
  EXPECT_TRUE(page_->screenshot(file));
}

ChannelLevels Scenario::levels(std::chrono::milliseconds window) const {
  const auto frames = monitor_->last_frames(frames_in(window));
  ChannelLevels levels{};
  // Every channel is measured over the same frames, so the levels can be compared with each other.
  for (std::uint16_t channel = 0; channel < levels.size(); ++channel) {
    levels[channel] = seat_capture::channel_rms(frames, monitor_->channels(), channel);
  }
  return levels;
}

ChannelLevels Scenario::tones(double frequency, std::chrono::milliseconds window) const {
  const auto frames = monitor_->last_frames(frames_in(window));
  ChannelLevels amplitudes{};
  for (std::uint16_t channel = 0; channel < amplitudes.size(); ++channel) {
    amplitudes[channel] = seat_capture::tone_amplitude(frames, monitor_->channels(), channel,
                                                       frequency, seat_capture::kCaptureRate);
  }
  return amplitudes;
}

void Scenario::expect_zone_ratios(double frequency, std::chrono::milliseconds window,
                                  const ZoneRatios& expected) const {
  ChannelLevels heard{};
  // A ratio has to be strictly closer than the tolerance; a ratio exactly at the tolerance counts
  // as off.
  const auto near = [&](double ratio, double wanted) {
    return std::abs(ratio - wanted) < expected.tolerance;
  };
  // Channels 4 through 7 must each stay below others_below times the level of channel 0.
  const auto others_quiet = [&] {
    return std::all_of(heard.begin() + 4, heard.end(),
                       [&](double level) { return level < heard[0] * expected.others_below; });
  };
  // The whole spread in one window: another effect of a recording can pass through `frequency`
  // on other channels for a while (as the ABS recording's car pulls away, its wheels slip and the
  // slip's tone, 42 Hz plus a tenth of the speed, sweeps through 44 Hz on the seat's middle), and
  // a window judged then tells nothing about the zones of the effect under test.
  const bool settled = concurrency::testing::eventually(
      [&] {
        heard = tones(frequency, window);
        // The 0.01 floor on channel 0 comes first, which guards the divisions that follow from a
        // silent front seat.
        return heard[0] > 0.01 && near(heard[1] / heard[0], 1.0) &&
               near(heard[2] / heard[0], expected.backrest_to_front) &&
               near(heard[3] / heard[0], expected.backrest_to_front) && others_quiet();
      },
      20s);
  // These checks repeat on the last window the wait saw, so every channel that was off gets
  // reported; the fatal check on settled comes last so those messages appear first.
  ASSERT_GT(heard[0], 0.01) << frequency << " Hz never sounded: " << describe(heard);
  EXPECT_NEAR(heard[1] / heard[0], 1.0, expected.tolerance) << describe(heard);
  EXPECT_NEAR(heard[2] / heard[0], expected.backrest_to_front, expected.tolerance)
      << describe(heard);
  EXPECT_NEAR(heard[3] / heard[0], expected.backrest_to_front, expected.tolerance)
      << describe(heard);
  for (std::uint16_t channel = 4; channel < heard.size(); ++channel) {
    EXPECT_LT(heard[channel], heard[0] * expected.others_below) << "channel " << channel;
  }
  ASSERT_TRUE(settled) << frequency << " Hz: " << describe(heard);
}

double Scenario::strongest_frequency(std::uint16_t channel, double low, double high,
                                     std::chrono::milliseconds window) const {
  const auto frames = monitor_->last_frames(frames_in(window));
  // Starting at -1 means the first frequency is always taken; the strict comparison keeps the
  // lower frequency on a tie, and if low is greater than high the result is low.
  double strongest = low;
  double amplitude = -1;
  for (double frequency = low; frequency <= high; frequency += 1) {
    const double here = seat_capture::tone_amplitude(frames, monitor_->channels(), channel,
                                                     frequency, seat_capture::kCaptureRate);
    if (here > amplitude) {
      amplitude = here;
      strongest = frequency;
    }
  }
  return strongest;
}

std::string describe(const ChannelLevels& levels) {
  std::ostringstream text;
  // With fixed notation at precision 3, each level shows three decimals, such as 0.120.
  text.precision(3);
  text << std::fixed << '[';
  for (std::size_t channel = 0; channel < levels.size(); ++channel) {
    text << (channel ? " " : "") << levels[channel];
  }
  text << ']';
  return text.str();
}

bool sounding_exactly(const ChannelLevels& levels, std::initializer_list<int> channels,
                      double floor) {
  for (std::size_t channel = 0; channel < levels.size(); ++channel) {
    const bool expected =
        std::find(channels.begin(), channels.end(), static_cast<int>(channel)) != channels.end();
    // Listed channels must reach floor and all others must stay at or below floor/10; with a floor
    // of 0.01, a listed channel at 0.009 fails and an unlisted one at 0.002 fails.
    if (expected ? levels[channel] < floor : levels[channel] > floor / 10) return false;
  }
  return true;
}

bool silent(const ChannelLevels& levels, double ceiling) {
  return std::all_of(levels.begin(), levels.end(), [&](double level) { return level < ceiling; });
}

nlohmann::json read_json(const std::filesystem::path& path) {
  std::ifstream file(path);
  // With exceptions turned off, a missing file or text that is not JSON yields a discarded value,
  // for which is_object() is false.
  return nlohmann::json::parse(file, nullptr, false);
}

}  // namespace e2e
