#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "page.hpp"
#include "seat_capture/monitor_capture.hpp"
#include "seat_capture/virtual_seat.hpp"
#include "shell_gtk/testing/webdriver.hpp"
#include "virtual_display.hpp"

namespace e2e {

// The seat's eight channels as the monitor hears them over a short window.
using ChannelLevels = std::array<double, 8>;

// A size of the program's window, named "<width>x<height>" in screenshots and messages.
struct WindowSize {
  int width;
  int height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// How an effect's tone spreads over the seat's channels: alike on the front seat's two channels
// (0, 1), on the lower backrest's two (2, 3) at `backrest_to_front` of the front seat's level
// (ratios within `tolerance`), and on every other channel below `others_below` of it.
struct ZoneRatios {
  double backrest_to_front;
  double tolerance;
  double others_below;
};

// One end-to-end scenario: a fresh home (HOME, the XDG folders, Documents) in a folder of its
// own, an X server, the virtual seat with its monitor captured from the start, and the real
// drevane started with --automation under WebKitWebDriver, its page loaded and set up. What the
// program writes to standard error goes to drevane.log in the folder, shown when the scenario
// fails. Dialog answers are read from dialog-answers.txt in the folder (see answer_dialog).
class Scenario : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Page& page() { return *page_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path documents() const { return folder_ / "home" / "Documents"; }
  // <Documents>/<product>/config: settings.json and the presets.
  std::filesystem::path config_folder() const;
  std::string log() const;
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

  // Closes the program's window, waits for the program to end, and starts it again on the same
  // home, seat and display: the user's next start. Fails fatally: call it inside
  // ASSERT_NO_FATAL_FAILURE.
  void restart_program();
  // Resizes the program's window and waits until the page has that size.
  ::testing::AssertionResult resize_window(WindowSize size);

  // Leaves the tour of a first start for the home page, through the menu.
  ::testing::AssertionResult open_home();
  // Starts one of the program's built-in test recordings ("Engine", "ABS", ...) with its row's
  // Start button on the developer page.
  ::testing::AssertionResult play_test_recording(const std::string& name);
  // Scripts the next file dialog's answer: "open <path>", "save <path>", "open", "save".
  void answer_dialog(const std::string& answer);
  // Saves a screenshot of the page as artifacts/<scenario>-<name>.png in the build folder.
  void screenshot(const std::string& name);

  // Root mean square of each channel over the last `window` of the monitor.
  ChannelLevels levels(std::chrono::milliseconds window = std::chrono::milliseconds(300)) const;
  // Amplitude of `frequency` on every channel, all over the same last `window`, so that the
  // channels can be compared with each other while the level changes.
  ChannelLevels tones(double frequency,
                      std::chrono::milliseconds window = std::chrono::milliseconds(500)) const;
  // Waits (bounded) for a window in which `frequency` sounds on every channel as `expected`
  // says; when none comes, fails naming the channels of the last window that were off. Fails
  // fatally: call it inside ASSERT_NO_FATAL_FAILURE.
  void expect_zone_ratios(double frequency, std::chrono::milliseconds window,
                          const ZoneRatios& expected) const;
  // The frequency in [low, high] Hz (1 Hz steps) strongest on `channel` over the last `window`.
  double strongest_frequency(
      std::uint16_t channel, double low, double high,
      std::chrono::milliseconds window = std::chrono::milliseconds(250)) const;
  // Waits (bounded) until `holds` is true of the channel levels; the last levels seen.
  template <typename Predicate>
  std::pair<bool, ChannelLevels> levels_until(
      Predicate holds, std::chrono::steady_clock::duration limit = std::chrono::seconds(20)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    ChannelLevels last = levels();
    while (!holds(last) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      last = levels();
    }
    return {holds(last), last};
  }

 private:
  // Starts drevane under WebKitWebDriver and waits for its page and its set-up.
  void start_program();
  // Ends the session (the window closes, the program exits) and waits for the program to end;
  // fails when it does not, or when it leaves its page's web process behind.
  void end_program();
  // Whether a process of this scenario (this home) runs the executable file `name`.
  bool running(std::string_view name) const;

  std::filesystem::path folder_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<seat_capture::VirtualSeat> seat_;
  std::unique_ptr<seat_capture::MonitorCapture> monitor_;
  std::unique_ptr<shell_gtk::testing::WebDriver> driver_;
  std::unique_ptr<Page> page_;
};

// Levels as text for failure messages: "[0.12 0.00 ...]".
std::string describe(const ChannelLevels& levels);

// Channel levels of a playing seat: which channels carry sound (above `floor`) and which are
// silent (below a tenth of it).
bool sounding_exactly(const ChannelLevels& levels, std::initializer_list<int> channels,
                      double floor = 0.01);
bool silent(const ChannelLevels& levels, double ceiling = 0.001);

// The JSON in the file at `path`, or a discarded value when it is missing or no JSON.
nlohmann::json read_json(const std::filesystem::path& path);

}  // namespace e2e
