/*
 * Records a sink's monitor by running parec with its standard output on a pipe. A reader thread
 * polls the pipe and appends only whole floats to samples_ under mutex_, while frames and
 * last_frames read the buffer under the same mutex. ended_ is set once the pipe reports end or an
 * error. The destructor tears down in a fixed order: it signals parec, reaps it, stops the reader,
 * then closes the pipe.
 */
#include "seat_capture/monitor_capture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "child.hpp"
#include "concurrency/thread.hpp"

namespace seat_capture {
namespace {

using namespace std::chrono_literals;

// parec ends at once on SIGTERM; a capture that does not is killed.
constexpr auto kStopLimit = 5s;
// The poll timeout bounds how late the reader notices a stop request.
constexpr int kPollMilliseconds = 100;

}  // namespace

MonitorCapture::MonitorCapture(const std::string& sink, std::uint16_t channels,
                               std::string_view channel_map)
    : channels_(channels) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> arguments{"parec",
                                     "-d",
                                     sink + ".monitor",
                                     "--raw",
                                     "--format=float32le",
                                     "--rate=" + std::to_string(kCaptureRate),
                                     "--channels=" + std::to_string(channels),
                                     "--channel-map=" + std::string(channel_map),
                                     "--latency-msec=10"};
  child_ = start_child(arguments, fds[1]);
  // Once the parent's write end is closed, parec holds the only one, so its exit makes read return
  // 0 and sets ended_.
  close(fds[1]);
  pipe_ = fds[0];
  // pipe_ is set before this check, so the read end is closed on failure too.
  if (child_ == -1) {
    close(pipe_);
    throw std::runtime_error("parec could not start");
  }
  reader_ = concurrency::start_thread(
      "monitor capture", [this](std::stop_token stop) { read_loop(std::move(stop), pipe_); });
}

MonitorCapture::~MonitorCapture() {
  kill(child_, SIGTERM);
  reap_child(child_, kStopLimit);
  // Assigning an empty jthread requests stop and joins; the reader wakes within kPollMilliseconds,
  // and only then is the pipe closed under it.
  reader_ = {};
  close(pipe_);
}

void MonitorCapture::read_loop(std::stop_token stop, int fd) {
  std::vector<char> pending;
  char chunk[16384];
  while (!stop.stop_requested()) {
    pollfd ready{fd, POLLIN, 0};
    // A timeout or an interrupted poll just loops back to check the stop request.
    if (poll(&ready, 1, kPollMilliseconds) <= 0) continue;
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      ended_ = true;
      return;
    }
    pending.insert(pending.end(), chunk, chunk + got);
    // A read can end inside a float: with 10 bytes pending, 8 are copied and 2 wait for the next
    // read.
    const std::size_t whole = pending.size() / sizeof(float) * sizeof(float);
    std::lock_guard lock(mutex_);
    const std::size_t old = samples_.size();
    samples_.resize(old + whole / sizeof(float));
    std::memcpy(samples_.data() + old, pending.data(), whole);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
  }
}

std::size_t MonitorCapture::frames() const {
  std::lock_guard lock(mutex_);
  return samples_.size() / channels_;
}

std::vector<float> MonitorCapture::last_frames(std::size_t count) const {
  std::lock_guard lock(mutex_);
  // A trailing partial frame is left out: with 8 channels and 803 floats, 100 frames are available
  // and the last 3 floats are skipped.
  const std::size_t available = samples_.size() / channels_;
  const std::size_t take = std::min(count, available);
  return {samples_.begin() + static_cast<std::ptrdiff_t>((available - take) * channels_),
          samples_.begin() + static_cast<std::ptrdiff_t>(available * channels_)};
}

}  // namespace seat_capture
