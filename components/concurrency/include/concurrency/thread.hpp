#pragma once

// Every long-lived thread of the program starts here. The thread carries its name in the system's
// tools (top, perf, debuggers). What escapes the thread's body is caught at its top, logged at
// critical level with the thread's name under the log target "panic", and handed to the one panic
// reporter; the thread then ends and the process goes on.

#include <concepts>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace concurrency {

// What a panic carries to the reporter. `file` is empty when the origin is not known (an exception
// carries no source location); `thread` is empty for a panic outside a started thread.
struct Panic {
  std::string thread;
  std::string message;
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
};

using PanicReporter = std::function<void(const Panic&)>;

// Installs the process-wide reporter (replacing the previous one); an empty function removes it.
// The reporter may be called from any thread, also while another thread installs a new one.
void set_panic_reporter(PanicReporter reporter);

// Logs `panic` at critical level and hands it to the reporter, if one is installed. Never throws.
void report_panic(const Panic& panic) noexcept;

// The longest thread name the system shows whole: Linux keeps 15 bytes.
inline constexpr std::size_t kLongestThreadName = 15;

// Names the calling thread in the system's tools: `name` cut to kLongestThreadName bytes. On a
// Windows without thread descriptions (before Windows 10) the thread stays unnamed.
void name_this_thread(std::string_view name) noexcept;

// Runs `body` and turns whatever escapes it into a reported panic of the thread `name`.
void run_guarded(std::string_view name, const std::function<void()>& body) noexcept;

// Starts `body` on a new std::jthread named `name` (kLongestThreadName bytes at most, so that the
// system shows it whole; a panic report carries it whole anyway). A body that takes a
// std::stop_token gets the thread's own; the owner stops and joins it as with any std::jthread.
template <typename Body>
requires std::invocable<Body&, std::stop_token> || std::invocable<Body&> std::jthread start_thread(
    std::string name, Body body) {
  return std::jthread(
      [name = std::move(name), body = std::move(body)](std::stop_token stop) mutable {
        name_this_thread(name);
        run_guarded(name, [&] {
          if constexpr (std::invocable<Body&, std::stop_token>) {
            body(std::move(stop));
          } else {
            body();
          }
        });
      });
}

}  // namespace concurrency
