#include "seat_capture/monitor_capture.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "concurrency/thread.hpp"

namespace seat_capture {

MonitorCapture::MonitorCapture(const std::string& sink, std::uint16_t channels,
                               std::string_view channel_map)
    : channels_(channels) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> arguments{"parec",
                                     "-d",
                                     sink + ".monitor",
                                     "--raw",
                                     "--format=float32le",
                                     "--rate=" + std::to_string(kCaptureRate),
                                     "--channels=" + std::to_string(channels),
                                     "--channel-map=" + std::string(channel_map),
                                     "--latency-msec=10"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  child_ = fork();
  if (child_ == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execvp("parec", argv.data());
    _exit(127);
  }
  close(fds[1]);
  pipe_ = fds[0];
  reader_ = concurrency::start_thread("monitor capture", [this] { read_loop(pipe_); });
}

MonitorCapture::~MonitorCapture() {
  kill(child_, SIGTERM);
  int status = 0;
  waitpid(child_, &status, 0);
  reader_.join();
  close(pipe_);
}

void MonitorCapture::read_loop(int fd) {
  std::vector<char> pending;
  char chunk[16384];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return;
    pending.insert(pending.end(), chunk, chunk + got);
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
  const std::size_t available = samples_.size() / channels_;
  const std::size_t take = std::min(count, available);
  return {samples_.begin() + static_cast<std::ptrdiff_t>((available - take) * channels_),
          samples_.begin() + static_cast<std::ptrdiff_t>(available * channels_)};
}

}  // namespace seat_capture
