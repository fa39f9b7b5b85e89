#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "concurrency/channel.hpp"
#include "effects/effect.hpp"
#include "effects/seat.hpp"
#include "platform/audio_host.hpp"

namespace effects {

// The running effect list, shared by the effects thread, the commands that replace it and the
// audio callback. The callback holds the lock for one frame at a time.
struct SharedEffects {
  std::mutex mutex;
  EffectList effects;
};
using EffectsHandle = std::shared_ptr<SharedEffects>;

// The audio callback: for each frame of the buffer, under the effect-list lock, samples every
// effect once, spreads it over the seat's channels, adds the effects per channel, clamps the sum
// to [-1, 1] and writes it in the stream's sample format. Allocation-free once built.
class OutputMixer {
 public:
  OutputMixer(Seat seat, EffectsHandle effects, std::uint16_t channels);

  // Fills `buffer` (interleaved, `channels` samples per frame) frame by frame.
  template <typename T>
  void write_output_frames(std::span<T> buffer);

  // The callback for a stream of `format`: the byte buffer is viewed as samples of that format.
  static platform::DataCallback data_callback(std::shared_ptr<OutputMixer> mixer,
                                              platform::SampleFormat format);

 private:
  Seat seat_;
  EffectsHandle effects_;
  std::uint16_t channels_;
  std::vector<float> mix_;
};

// The empty message that tells a stream thread to stop.
struct StopStream {};
using StopSender = concurrency::Channel<StopStream>::Sender;
using StopReceiver = concurrency::Channel<StopStream>::Receiver;

// Tells the starter whether the stream was built and plays (empty) or why not.
using StartReport = concurrency::Channel<std::expected<void, std::string>>::Sender;

// What one stream thread is handed when it starts.
struct StreamThreadInputs {
  StopReceiver stop;
  StartReport started;
  std::shared_ptr<platform::AudioHost> host;
  platform::OutputDevice device;
  platform::StreamConfig config;
  platform::SampleFormat format = platform::SampleFormat::F32;
  Seat seat;
  EffectsHandle effects;
  // Restarts the program after a stream error (the platform's restart; tests replace it).
  std::function<void()> restart;
};

// Builds the stream and starts it playing, reports the outcome, then waits for a stop message (or
// the sender's end) and pauses and releases the stream. A stream that cannot be built or played
// ends the thread after its report.
void stream_thread_main(StreamThreadInputs inputs);

// The stream's error callback: prints the error's debug form on standard output, then restarts.
void on_stream_error(const platform::StreamError& error, const std::function<void()>& restart);

}  // namespace effects
