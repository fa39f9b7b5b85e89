#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace seat_capture {

// The virtual seat's own rate; the capture asks for it so that nothing is resampled.
inline constexpr std::uint32_t kCaptureRate = 48000;

// Records a sink's monitor as interleaved float32 frames at kCaptureRate with parec, from
// construction until the object goes (or the sink does). Stopping waits a bounded time.
class MonitorCapture {
 public:
  MonitorCapture(const std::string& sink, std::uint16_t channels, std::string_view channel_map);
  ~MonitorCapture();
  MonitorCapture(const MonitorCapture&) = delete;
  MonitorCapture& operator=(const MonitorCapture&) = delete;

  std::size_t frames() const;
  // The last `count` frames captured so far (fewer if fewer came).
  std::vector<float> last_frames(std::size_t count) const;
  std::uint16_t channels() const { return channels_; }
  // Whether parec still delivers: false once its output has ended (the sink or server is gone).
  bool capturing() const { return !ended_; }

 private:
  void read_loop(std::stop_token stop, int fd);

  std::uint16_t channels_;
  pid_t child_ = -1;
  int pipe_ = -1;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::atomic<bool> ended_ = false;
  std::jthread reader_;
};

}  // namespace seat_capture
