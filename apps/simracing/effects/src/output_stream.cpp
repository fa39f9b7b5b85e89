/*
 * Feeds an output audio stream from the shared effect list. stream_thread_main builds the stream
 * with a data callback typed for the device's sample format and plays it. It reports the outcome
 * on the started channel, then blocks until a stop message or a closed channel before pausing and
 * dropping the stream. Each callback hands its buffer to OutputMixer, which mixes each frame from
 * the effect list under its lock and converts the clamped sum to the sample type.
 */
#include "effects/output_stream.hpp"

#include <cstdio>
#include <iostream>
#include <source_location>
#include <utility>

#include "effects/mix.hpp"
#include "effects/sample_format.hpp"
#include "logging/targets.hpp"

namespace effects {
namespace {

logging::Target& stream_log = logging::targets::effect_manager;

std::string source_position(std::source_location where = std::source_location::current()) {
  return "[" + std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
         std::to_string(where.column()) + "]";
}

template <typename T>
platform::DataCallback typed_callback(std::shared_ptr<OutputMixer> mixer) {
  // The lambda owns the mixer, so the mixer lives as long as the stream keeps the callback;
  // trailing bytes short of a whole sample are left as they are.
  return [mixer = std::move(mixer)](std::span<std::byte> bytes) {
    mixer->write_output_frames(
        std::span<T>(reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)));
  };
}

}  // namespace

OutputMixer::OutputMixer(Seat seat, EffectsHandle effects, std::uint16_t channels)
    : seat_(std::move(seat)), effects_(std::move(effects)), channels_(channels), mix_(channels) {}

template <typename T>
void OutputMixer::write_output_frames(std::span<T> buffer) {
  // Samples past the last whole frame are not written: 10 samples over 4 channels give 2 frames.
  const std::size_t frames = buffer.size() / channels_;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // mix_frame adds into mix_, so the buffer is cleared for each frame.
    std::fill(mix_.begin(), mix_.end(), 0.0F);
    {
      // The lock is held for one frame only, so the effects thread can take the list between
      // frames.
      std::lock_guard lock(effects_->mutex);
      mix_frame(effects_->effects, seat_.kind, mix_);
    }
    T* out = buffer.data() + frame * channels_;
    for (std::uint16_t channel = 0; channel < channels_; ++channel) {
      out[channel] = to_sample<T>(clamp_mix(mix_[channel]));
    }
  }
}

// There is one instance for each sample type that data_callback can pick.
template void OutputMixer::write_output_frames(std::span<std::int8_t>);
template void OutputMixer::write_output_frames(std::span<std::int16_t>);
template void OutputMixer::write_output_frames(std::span<std::int32_t>);
template void OutputMixer::write_output_frames(std::span<std::int64_t>);
template void OutputMixer::write_output_frames(std::span<std::uint8_t>);
template void OutputMixer::write_output_frames(std::span<std::uint16_t>);
template void OutputMixer::write_output_frames(std::span<std::uint32_t>);
template void OutputMixer::write_output_frames(std::span<std::uint64_t>);
template void OutputMixer::write_output_frames(std::span<float>);
template void OutputMixer::write_output_frames(std::span<double>);

platform::DataCallback OutputMixer::data_callback(std::shared_ptr<OutputMixer> mixer,
                                                  platform::SampleFormat format) {
  using platform::SampleFormat;
  switch (format) {
    case SampleFormat::I8:
      return typed_callback<std::int8_t>(std::move(mixer));
    case SampleFormat::I16:
      return typed_callback<std::int16_t>(std::move(mixer));
    case SampleFormat::I32:
      return typed_callback<std::int32_t>(std::move(mixer));
    case SampleFormat::I64:
      return typed_callback<std::int64_t>(std::move(mixer));
    case SampleFormat::U8:
      return typed_callback<std::uint8_t>(std::move(mixer));
    case SampleFormat::U16:
      return typed_callback<std::uint16_t>(std::move(mixer));
    case SampleFormat::U32:
      return typed_callback<std::uint32_t>(std::move(mixer));
    case SampleFormat::U64:
      return typed_callback<std::uint64_t>(std::move(mixer));
    case SampleFormat::F32:
      return typed_callback<float>(std::move(mixer));
    case SampleFormat::F64:
      return typed_callback<double>(std::move(mixer));
  }
  // A format outside the listed cases falls back to 32-bit float samples.
  return typed_callback<float>(std::move(mixer));
}

void on_stream_error(const platform::StreamError& error, const std::function<void()>& restart) {
  std::cout << platform::debug(error) << std::endl;
  restart();
}

void stream_thread_main(StreamThreadInputs inputs) {
  auto mixer = std::make_shared<OutputMixer>(inputs.seat, inputs.effects, inputs.config.channels);
  auto stream = inputs.host->build_output_stream(
      inputs.device, inputs.config, inputs.format,
      OutputMixer::data_callback(std::move(mixer), inputs.format),
      [restart = inputs.restart](const platform::StreamError& error) {
        on_stream_error(error, restart);
      });
  if (!stream) {
    stream_log->error("could not initialise stream: {}", stream.error());
    // Every path here sends exactly one result on started, an error or success, before the thread
    // could block.
    inputs.started.send(std::unexpected("could not initialise stream: " + stream.error()));
    return;
  }
  if (auto played = (*stream)->play(); !played) {
    stream_log->error("could not play stream: {}", played.error());
    inputs.started.send(std::unexpected("could not play stream: " + played.error()));
    return;
  }
  stream_log->info("playing stream");
  std::cerr << source_position() << " &stop_rx = Receiver { .. }" << std::endl;
  inputs.started.send({});

  // Blocks until a stop message arrives; a closed channel ends the stream the same way.
  if (std::holds_alternative<StopStream>(inputs.stop.recv())) {
    std::cout << "Received stop" << std::endl;
  } else {
    std::cout << "Could not receive stop signal: receiving on a closed channel" << std::endl;
  }
  stream_log->info("stopping stream");
  // A failed pause is only logged; the stream is still released below.
  if (auto paused = (*stream)->pause(); !paused) {
    stream_log->error("could not pause stream: {}", paused.error());
  }
  stream->reset();
}

}  // namespace effects
