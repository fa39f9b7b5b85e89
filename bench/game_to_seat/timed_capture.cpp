/*
 * Captures a sink's monitor through PulseAudio's threaded main loop and turns its frames into
 * onset times. The constructor connects a context, then a record stream, waiting under the loop's
 * lock for each to be ready; on failure it closes whatever was made and rethrows. on_read runs on
 * the loop thread, where it reads the interpolated latency to find when each chunk's first frame
 * plays. take smooths that into a median stamp and feeds the samples to the OnsetFinder. mutex_
 * guards the finder, counters and result vectors shared with the accessors, which return copies.
 */
#include "timed_capture.hpp"

#include <pulse/context.h>
#include <pulse/error.h>

#include <algorithm>
#include <stdexcept>

namespace game_to_seat {
namespace {

// A capture fragment of 2.5 ms: the server hands frames over soon after the sink renders them.
constexpr std::uint32_t kFragmentMicroseconds = 2500;

// Appends the context's last error text, so the message says why the server call failed.
std::runtime_error failure(const std::string& what, pa_context* context) {
  return std::runtime_error(what + ": " + pa_strerror(pa_context_errno(context)));
}

}  // namespace

// The finder's thresholds are in frames, truncated: at 48000 Hz, kQuietBefore gives 2400 frames
// and kGap gives 48.
TimedCapture::TimedCapture(const std::string& sink, std::uint16_t channels,
                           std::string_view channel_map, std::uint32_t sample_rate)
    : channels_(channels),
      sample_rate_(sample_rate),
      finder_(channels, kLoud,
              std::uint64_t(std::chrono::duration<double>(kQuietBefore).count() * sample_rate),
              std::uint64_t(std::chrono::duration<double>(kGap).count() * sample_rate)) {
  // connect may throw with only part of the loop, context and stream made. The destructor does not
  // run when a constructor throws, so close must release here whatever is non-null.
  try {
    connect(sink, channel_map);
  } catch (const std::exception&) {
    close();
    throw;
  }
}

TimedCapture::~TimedCapture() { close(); }

void TimedCapture::connect(const std::string& sink, std::string_view channel_map) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) throw std::runtime_error("pa_threaded_mainloop_new failed");
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "drevane game-to-seat capture");
  if (context_ == nullptr) throw std::runtime_error("pa_context_new failed");
  pa_context_set_state_callback(context_, &TimedCapture::on_context_state, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
    throw failure("cannot reach the sound server", context_);
  }
  // The lock is taken before the loop starts, so no state signal is missed between a state check
  // and the wait; pa_threaded_mainloop_wait releases the lock while waiting.
  pa_threaded_mainloop_lock(loop_);
  pa_threaded_mainloop_start(loop_);
  // Each state callback signals, waking the wait to check again. Ready ends the wait; a failed or
  // terminated state unlocks first, because the lock is held, and then throws.
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      pa_threaded_mainloop_unlock(loop_);
      throw failure("the sound server refused the capture", context_);
    }
    pa_threaded_mainloop_wait(loop_);
  }

  // The stream is float32 little-endian, the layout on_read and take read as float.
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, sample_rate_,
                            static_cast<std::uint8_t>(channels_)};
  pa_channel_map map{};
  if (pa_channel_map_parse(&map, std::string(channel_map).c_str()) == nullptr) {
    pa_threaded_mainloop_unlock(loop_);
    throw std::runtime_error("bad channel map " + std::string(channel_map));
  }
  // Callbacks are set before the stream connects, so no state change or data arrives unhandled.
  stream_ = pa_stream_new(context_, "seat monitor", &spec, &map);
  pa_stream_set_state_callback(stream_, &TimedCapture::on_stream_state, this);
  pa_stream_set_read_callback(stream_, &TimedCapture::on_read, this);
  pa_buffer_attr attributes{};
  // maxlength -1 leaves the bound to the server. fragsize is 2.5 ms of frames: 120 frames, or 3840
  // bytes with 8 channels. The timing flags keep pa_stream_get_latency answering for the current
  // instant.
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMicroseconds, &spec));
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  // Records the sink's monitor source, named after the sink with ".monitor" added.
  const std::string monitor = sink + ".monitor";
  if (pa_stream_connect_record(stream_, monitor.c_str(), &attributes, flags) < 0) {
    pa_threaded_mainloop_unlock(loop_);
    throw failure("cannot capture " + monitor, context_);
  }
  // Waits for the stream exactly as for the context above.
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state)) {
      pa_threaded_mainloop_unlock(loop_);
      throw failure("the capture of " + monitor + " failed", context_);
    }
    pa_threaded_mainloop_wait(loop_);
  }
  pa_threaded_mainloop_unlock(loop_);
}

// The null check on loop_ makes repeated calls harmless. Stream and context are released under the
// lock because the loop thread may be running their callbacks; the lock is released before the
// loop is stopped and freed.
void TimedCapture::close() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

// Only wakes the waiting connect, which reads the state itself.
void TimedCapture::on_context_state(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<TimedCapture*>(self)->loop_, 0);
}

void TimedCapture::on_stream_state(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<TimedCapture*>(self)->loop_, 0);
}

// Runs on the main loop's thread. Before a chunk is dropped, the stream's read position is its
// first frame, and the latency the library interpolates for this instant is how long ago that
// frame was played (negative: how long until it plays).
void TimedCapture::on_read(pa_stream* stream, std::size_t, void* self) {
  auto& capture = *static_cast<TimedCapture*>(self);
  // frame_bytes is 32 with 8 channels; dividing by it drops any partial frame.
  const std::size_t frame_bytes = sizeof(float) * capture.channels_;
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    std::optional<Clock::time_point> first;
    pa_usec_t latency = 0;
    int negative = 0;
    // Without timing information, first stays empty and the chunk gets no stamp of its own.
    if (pa_stream_get_latency(stream, &latency, &negative) == 0) {
      const auto now = Clock::now();
      const auto reported = std::chrono::duration_cast<Clock::duration>(
          std::chrono::microseconds(static_cast<std::int64_t>(latency)));
      // A negative 20000 µs means the first frame plays 20 ms from now; a positive 5000 µs means
      // it played 5 ms ago.
      first = negative ? now + reported : now - reported;
      std::lock_guard lock(capture.mutex_);
      capture.latencies_.push_back(negative ? -reported : reported);
    }
    // A null chunk is a hole in the stream; counting it as silence keeps frames_ and the finder
    // aligned with the stream.
    if (data == nullptr) {
      std::lock_guard lock(capture.mutex_);
      capture.finder_.feed_silence(bytes / frame_bytes);
      capture.frames_ += bytes / frame_bytes;
    } else {
      capture.take(static_cast<const float*>(data), bytes / frame_bytes, first);
    }
    pa_stream_drop(stream);
  }
}

// The sink plays in real time on the monotonic clock, so frame n of the capture plays at
// origin + n / rate. Each chunk's stamp implies an origin; the median of the last kStampWindow
// of them stamps the chunk, which keeps a late-scheduled reading from moving an onset while still
// following a jump (frames the server dropped) within half a window.
void TimedCapture::take(const float* samples, std::size_t frames,
                        std::optional<Clock::time_point> first) {
  // since_origin uses frames_ before this chunk: 96000 frames at 48000 Hz place its first frame 2
  // s after frame 0.
  std::lock_guard lock(mutex_);
  const auto since_origin = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(double(frames_) / sample_rate_));
  frames_ += frames;
  if (first) {
    origins_.push_back(*first - since_origin);
    if (origins_.size() > kStampWindow) origins_.pop_front();
  }
  // Before the first timing report nothing can be stamped; nothing plays yet then either.
  if (origins_.empty()) {
    finder_.feed_silence(frames);
    return;
  }
  std::vector<Clock::time_point> sorted(origins_.begin(), origins_.end());
  // nth_element puts the median at index size/2; with 4 origins that is index 2, the upper of the
  // two middle ones.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const auto stamp = sorted[sorted.size() / 2] + since_origin;
  // Jitter is recorded only for chunks that brought their own stamp.
  if (first) jitter_.push_back(*first - stamp);
  std::vector<Clock::time_point> found;
  // The finder gets this chunk's interleaved samples, frames × channels floats, with the stamp of
  // its first frame, and appends any onset times to found.
  finder_.feed(std::span(samples, frames * channels_), stamp, sample_rate_, found);
  onsets_.insert(onsets_.end(), found.begin(), found.end());
}

std::vector<Clock::time_point> TimedCapture::onsets() const {
  // Copies under the lock, since on_read appends on the loop thread.
  std::lock_guard lock(mutex_);
  return onsets_;
}

std::vector<Clock::duration> TimedCapture::stamp_jitter() const {
  std::lock_guard lock(mutex_);
  return jitter_;
}

std::vector<Clock::duration> TimedCapture::reported_latencies() const {
  std::lock_guard lock(mutex_);
  return latencies_;
}

std::uint64_t TimedCapture::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::uint64_t TimedCapture::dropouts() const {
  std::lock_guard lock(mutex_);
  // A dropout is a gap the finder counted.
  return finder_.gaps();
}

}  // namespace game_to_seat
