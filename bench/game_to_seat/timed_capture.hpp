#pragma once

#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "onsets.hpp"

namespace game_to_seat {

// Records a sink's monitor through the sound server's own client library and finds the onsets in
// it: a frame louder than kLoud on any channel after at least kQuietBefore of silence. Each onset
// is stamped with the instant the sink plays the frame, on this process's steady clock (see
// main.cpp for how the stamp is made and how far it can be off). The audio itself is not kept.
class TimedCapture {
 public:
  // A sample this far from zero is sound (1/10 of the quietest engine start's first sample; a
  // 16-bit sink's step is 3e-5).
  static constexpr float kLoud = 1e-4F;
  static constexpr auto kQuietBefore = std::chrono::milliseconds(50);
  // A silence this long inside a sound is a dropout: the engine's tone is never this quiet.
  static constexpr auto kGap = std::chrono::milliseconds(1);
  // Chunks whose stamps make the running median a chunk is stamped with (about 160 ms).
  static constexpr std::size_t kStampWindow = 64;

  TimedCapture(const std::string& sink, std::uint16_t channels, std::string_view channel_map,
               std::uint32_t sample_rate);
  ~TimedCapture();
  TimedCapture(const TimedCapture&) = delete;
  TimedCapture& operator=(const TimedCapture&) = delete;

  // The onsets found so far, in order.
  std::vector<Clock::time_point> onsets() const;
  // How far each chunk's own stamp lay from the running median it is replaced with.
  std::vector<Clock::duration> stamp_jitter() const;
  // The sound server's reported latencies of the capture, sign kept (a monitor reports the time
  // until the sink plays a frame as a negative latency).
  std::vector<Clock::duration> reported_latencies() const;
  std::uint64_t frames() const;
  // Silences of kGap to kQuietBefore inside a sound so far.
  std::uint64_t dropouts() const;

 private:
  void connect(const std::string& sink, std::string_view channel_map);
  void close();
  static void on_context_state(pa_context* context, void* self);
  static void on_stream_state(pa_stream* stream, void* self);
  static void on_read(pa_stream* stream, std::size_t bytes, void* self);
  void take(const float* samples, std::size_t frames, std::optional<Clock::time_point> first);

  std::uint16_t channels_;
  std::uint32_t sample_rate_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;

  mutable std::mutex mutex_;
  OnsetFinder finder_;
  std::vector<Clock::time_point> onsets_;
  std::uint64_t frames_ = 0;
  // The stamp of frame 0 that each of the last kStampWindow chunks implies, oldest first.
  std::deque<Clock::time_point> origins_;
  std::vector<Clock::duration> jitter_;
  std::vector<Clock::duration> latencies_;
};

}  // namespace game_to_seat
