#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace shell_gtk::testing {

// A WebDriver client for driving the program's own window through WebKitWebDriver: starts the
// driver on a free loopback port, opens a session that launches the program (which must accept
// --automation), and speaks the W3C protocol over HTTP. Needs a display (Xvfb in the tests).
// Every call fails with a text naming what went wrong; nothing throws.
class WebDriver {
 public:
  using Result = std::expected<nlohmann::json, std::string>;

  // Starts the driver and a session of `program` with `arguments` (add "--automation").
  static std::expected<std::unique_ptr<WebDriver>, std::string> start(
      const std::filesystem::path& program, std::vector<std::string> arguments);
  // The same, with the standard output and error of the driver and the program appended to `log`.
  static std::expected<std::unique_ptr<WebDriver>, std::string> start_logged(
      const std::filesystem::path& program, std::vector<std::string> arguments,
      const std::filesystem::path& log);
  // Ends the session (the program's window closes) and stops the driver.
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  // The script's return value; `arguments` are the script's `arguments`.
  Result execute(const std::string& script, nlohmann::json arguments = nlohmann::json::array());
  // The value passed to the script's callback, its last argument.
  Result execute_async(const std::string& script,
                       nlohmann::json arguments = nlohmann::json::array());
  // Runs `script` until it returns a truthy value (that value) or `limit` passes (an error).
  Result wait_for(const std::string& script,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

  Result current_url();
  // Resizes the program's window (its outer size; under a bare X server, without decorations, the
  // same as its inner size).
  Result set_window_size(int width, int height);
  // A real click of the mouse's first button at (x, y) in the viewport's CSS pixels: the window
  // gets the pointer's move, press and release as from the system, and the page hit-tests them
  // itself (an element covering the point gets the click).
  Result click_at(double x, double y);
  // Frames: `frame` is an element (as returned by a script) or an index; null for the top frame.
  Result switch_to_frame(const nlohmann::json& frame);
  Result switch_to_parent_frame();
  // The viewport as PNG bytes, written to `file` too when given.
  std::expected<std::string, std::string> screenshot(const std::filesystem::path& file = {});

 private:
  WebDriver(pid_t driver, std::string base) : driver_(driver), base_(std::move(base)) {}
  Result request(const std::string& method, const std::string& path, const nlohmann::json& body);
  Result session_request(const std::string& method, const std::string& path,
                         const nlohmann::json& body);

  pid_t driver_;
  std::string base_;  // http://127.0.0.1:<port>
  std::string session_;
};

}  // namespace shell_gtk::testing
