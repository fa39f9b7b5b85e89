/*
 * Runs WebKitWebDriver as a child process on a loopback port and talks to it through blocking
 * libcurl requests. start spawns the driver, polls /status until it answers, then opens one
 * session; every later session_request puts that session's id in front of its path. request turns
 * each reply into the body's "value" or into an error text that carries the HTTP status. The
 * destructor deletes the session, then terminates and reaps the driver. screenshot keeps the page
 * repainting while it fetches the base64 image, and then decodes it.
 */
#include "shell_gtk/testing/webdriver.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

// Passed to posix_spawnp so that the driver, and the program it launches, inherit the test's
// environment, including its display.
extern char** environ;

namespace shell_gtk::testing {
namespace {

// A loopback port nobody listens on right now.
std::expected<int, std::string> free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::unexpected("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  // The zeroed address leaves the port at 0, so the kernel picks an unused one; getsockname reads
  // that choice back in network byte order.
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  // Closed whether or not binding worked: the port is only reported here, and the driver binds it
  // itself.
  close(fd);
  if (!bound) return std::unexpected("no free port");
  return ntohs(address.sin_port);
}

// The libcurl write callback appends each chunk of the body to the std::string given as WRITEDATA.
// Returning size * count, the whole chunk, tells curl it was taken; a smaller number would abort
// the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Decodes standard base64 (the screenshot's encoding).
std::string from_base64(const std::string& text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const auto index = kAlphabet.find(c);
    // Padding '=', line breaks and any other character outside the alphabet are skipped, so they
    // add no bits and do not stop decoding.
    if (index == std::string::npos) continue;
    // Each character adds six bits; once eight or more are pending, the top eight become a byte.
    // For "TWE=", T and W give 12 bits (one byte out, 4 left), E gives 10 (one byte out, 2 left),
    // and '=' is skipped: two bytes. Older bits eventually shift out of the unsigned buffer, which
    // is harmless because only the lowest eight of the shifted value are kept.
    buffer = (buffer << 6) | static_cast<unsigned>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

// The window draws without compositing, and there a screenshot is taken at the next paint: a page
// on which nothing changes would never give one. A dot of one pixel, all but transparent, changes
// every 50 ms while the screenshot is taken.
constexpr const char* kRepaintWhileShot = R"JS(
  const dot = document.body.appendChild(document.createElement('div'));
  dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
  let on = false;
  const timer = setInterval(() => {
    on = !on;
    dot.style.background = on ? 'rgba(0,0,0,0.004)' : 'transparent';
  }, 50);
  window.__screenshot_repaint_end = () => { clearInterval(timer); dot.remove(); };
)JS";

}  // namespace

std::expected<std::unique_ptr<WebDriver>, std::string> WebDriver::start_logged(
    const std::filesystem::path& program, std::vector<std::string> arguments,
    const std::filesystem::path& log) {
  // O_CLOEXEC keeps this descriptor itself out of the driver. The copies that dup2 makes on 1 and
  // 2 do not carry the flag, so those are the ones the driver inherits.
  const int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log_fd < 0) return std::unexpected("cannot open " + log.string());
  // Flushes every C stream first, so output this process has already buffered goes to its old
  // targets and not into the log.
  std::fflush(nullptr);
  const int saved_stdout = dup(STDOUT_FILENO);
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(log_fd, STDOUT_FILENO);
  dup2(log_fd, STDERR_FILENO);
  close(log_fd);
  // Both the driver and the program it starts during the session request are launched inside this
  // call, so each inherits the log as its output and error.
  auto started = start(program, std::move(arguments));
  // Restores the test's own output and error, and closes the saved copies, whether or not start
  // succeeded.
  dup2(saved_stdout, STDOUT_FILENO);
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stdout);
  close(saved_stderr);
  return started;
}

std::expected<std::unique_ptr<WebDriver>, std::string> WebDriver::start(
    const std::filesystem::path& program, std::vector<std::string> arguments) {
  const auto port = free_port();
  if (!port) return std::unexpected(port.error());
  std::vector<std::string> driver_arguments{"WebKitWebDriver", "--port=" + std::to_string(*port),
                                            "--host=local"};
  std::vector<char*> argv;
  // argv points into the strings of driver_arguments, which must outlive the spawn; exec needs the
  // closing nullptr.
  for (auto& argument : driver_arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for the driver and returns an error number instead of setting
  // errno, which is why strerror takes `failed`.
  if (const int failed =
          posix_spawnp(&pid, "WebKitWebDriver", nullptr, nullptr, argv.data(), environ);
      failed != 0) {
    return std::unexpected("WebKitWebDriver did not start: " + std::string(strerror(failed)));
  }
  // From here the unique_ptr owns the process. Any early return destroys it, which terminates and
  // reaps the driver; session_ is still empty then, so no DELETE is sent.
  std::unique_ptr<WebDriver> driver(
      new WebDriver(pid, "http://127.0.0.1:" + std::to_string(*port)));

  // The driver launches the program from the binary and args under alwaysMatch; `arguments` must
  // already include --automation.
  const nlohmann::json capabilities{
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions", {{"binary", program.string()}, {"args", arguments}}}}}}}};
  Result session = std::unexpected(std::string("driver not answering"));
  // Polls /status up to 100 times, 100 ms apart, which is about ten seconds. The first answer
  // triggers exactly one session request, and its result stands whether it succeeded or failed. If
  // no poll answers, session keeps "driver not answering".
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (driver->request("GET", "/status", nullptr)) {
      session = driver->request("POST", "/session", capabilities);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!session) return std::unexpected("no session: " + session.error());
  // request has already unwrapped "value", so sessionId is looked up inside the value.
  const auto id = session->find("sessionId");
  if (id == session->end() || !id->is_string()) {
    return std::unexpected("no session id in " + session->dump());
  }
  driver->session_ = id->get<std::string>();
  return driver;
}

// The session is deleted first, which closes the program's window, and its result is ignored. Then
// the driver is told to stop and is reaped, so no zombie is left behind.
WebDriver::~WebDriver() {
  if (!session_.empty()) (void)request("DELETE", "/session/" + session_, nullptr);
  kill(driver_, SIGTERM);
  int status = 0;
  waitpid(driver_, &status, 0);
}

// Uses a fresh curl handle for each call and frees it, together with the header list, before the
// answer is read.
WebDriver::Result WebDriver::request(const std::string& method, const std::string& path,
                                     const nlohmann::json& body) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return std::unexpected(std::string("no curl handle"));
  const std::string url = base_ + path;
  // A null body sends nothing; otherwise the JSON is serialized once and must stay alive until
  // curl_easy_perform returns.
  const std::string payload = body.is_null() ? std::string() : body.dump();
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  // The 60-second limit covers the whole transfer, including long scripts and screenshots.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // "*" turns off any proxy taken from the environment, so loopback requests go straight to the
  // driver.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // Only POST carries a payload. The explicit size stops curl from measuring the text with strlen.
  if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // The status is read before cleanup, because the handle's information is gone afterwards.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // A transport failure has no usable status, so curl's own text is the error.
  if (code != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(code)));
  // A null callback and false for exceptions make bad text come back as a discarded value instead
  // of throwing.
  auto json = nlohmann::json::parse(answer, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return std::unexpected("HTTP " + std::to_string(status) + ": " + answer);
  }
  // Protocol replies wrap their result in "value"; a missing key gives null.
  auto value = json.value("value", nlohmann::json());
  // Any status other than 200 is an error. The dumped value then carries the driver's error
  // object.
  if (status != 200) {
    return std::unexpected("HTTP " + std::to_string(status) + ": " + value.dump());
  }
  return value;
}

WebDriver::Result WebDriver::session_request(const std::string& method, const std::string& path,
                                             const nlohmann::json& body) {
  return request(method, "/session/" + session_ + path, body);
}

WebDriver::Result WebDriver::execute(const std::string& script, nlohmann::json arguments) {
  return session_request("POST", "/execute/sync", {{"script", script}, {"args", arguments}});
}

WebDriver::Result WebDriver::execute_async(const std::string& script, nlohmann::json arguments) {
  return session_request("POST", "/execute/async", {{"script", script}, {"args", arguments}});
}

WebDriver::Result WebDriver::wait_for(const std::string& script, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Result last = std::unexpected(std::string("never ran"));
  while (std::chrono::steady_clock::now() < end) {
    last = execute(script);
    // Follows JavaScript truthiness for JSON: null, false, 0 and "" count as false, while objects
    // and arrays, even empty ones, count as true. Errors from execute also keep the loop waiting.
    // For example, a script that returns 0 three times and then 5 gives 5 after about 300 ms.
    if (last && !last->is_null() && *last != false && *last != 0 && *last != "") return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The timeout text quotes the script and the last answer or error, so a failure shows what the
  // page last said.
  return std::unexpected("timed out waiting for `" + script +
                         "`; last: " + (last ? last->dump() : last.error()));
}

WebDriver::Result WebDriver::current_url() { return session_request("GET", "/url", nullptr); }

WebDriver::Result WebDriver::set_window_size(int width, int height) {
  return session_request("POST", "/window/rect", {{"width", width}, {"height", height}});
}

// Builds one mouse input source that moves to (x, y) from the viewport's origin with zero
// duration, then presses and releases button 0.
WebDriver::Result WebDriver::click_at(double x, double y) {
  const nlohmann::json mouse{
      {"type", "pointer"},
      {"id", "mouse"},
      {"parameters", {{"pointerType", "mouse"}}},
      {"actions",
       {{{"type", "pointerMove"}, {"duration", 0}, {"origin", "viewport"}, {"x", x}, {"y", y}},
        {{"type", "pointerDown"}, {"button", 0}},
        {{"type", "pointerUp"}, {"button", 0}}}}};
  auto done = session_request("POST", "/actions", {{"actions", {mouse}}});
  if (!done) return done;
  // Releasing actions clears the input state the driver keeps, so the next action does not start
  // with a button still held.
  return session_request("DELETE", "/actions", nullptr);
}

WebDriver::Result WebDriver::switch_to_frame(const nlohmann::json& frame) {
  // The frame is sent as given: null selects the top frame, a number selects an index, and an
  // element reference selects that frame.
  return session_request("POST", "/frame", {{"id", frame}});
}

WebDriver::Result WebDriver::switch_to_parent_frame() {
  // Sends the text {} instead of the empty body that a null body would produce.
  return session_request("POST", "/frame/parent", nlohmann::json::object());
}

std::expected<std::string, std::string> WebDriver::screenshot(const std::filesystem::path& file) {
  // The script starts a timer that toggles the dot, and leaves a function on window to stop it;
  // that function must exist before the end call below.
  if (const auto repainting = execute(kRepaintWhileShot); !repainting) {
    return std::unexpected("the page cannot be made to repaint: " + repainting.error());
  }
  const auto encoded = session_request("GET", "/screenshot", nullptr);
  // Runs even when the screenshot failed, and before that result is checked, so the timer and the
  // dot do not stay on the page.
  if (const auto ended = execute("window.__screenshot_repaint_end();"); !ended) {
    return std::unexpected("the page's repaint does not end: " + ended.error());
  }
  if (!encoded) return std::unexpected(encoded.error());
  if (!encoded->is_string()) return std::unexpected("screenshot is not text");
  std::string png = from_base64(encoded->get<std::string>());
  if (!file.empty()) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << png;
    // The stream's state is checked after the write, which catches both a failed open and a failed
    // write.
    if (!out) return std::unexpected("cannot write " + file.string());
  }
  return png;
}

}  // namespace shell_gtk::testing
