#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The interleaved sample types an output stream can carry, in the audio library's order.
enum class SampleFormat : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

std::string_view debug_name(SampleFormat format);

// Bytes per sample of `format`.
std::size_t sample_bytes(SampleFormat format);

struct BufferSizeRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool operator==(const BufferSizeRange&) const = default;
};

// A device's default output configuration as the host reports it.
struct OutputConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;
  std::optional<BufferSizeRange> buffer_size;  // absent when the device reports no range
  bool operator==(const OutputConfig&) const = default;
};

// What an output stream is built with: a fixed buffer of `buffer_frames` frames per callback.
struct StreamConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t buffer_frames = 0;
  bool operator==(const StreamConfig&) const = default;
};

std::string debug(const StreamConfig& config);

// The output device a stream is built on, named as the host lists it.
struct OutputDevice {
  std::string name;
  bool operator==(const OutputDevice&) const = default;
};

// A stream that failed while it was playing.
struct StreamError {
  enum class Kind : std::uint8_t { DeviceNotAvailable, BackendSpecific };
  Kind kind = Kind::BackendSpecific;
  std::string description;
};

std::string debug(const StreamError& error);

// Fills one buffer of interleaved samples in the stream's format (a whole number of frames).
// Runs on the host's render thread: no allocation, no logging, no blocking.
using DataCallback = std::function<void(std::span<std::byte> buffer)>;
// Called on a host thread when the stream fails; may be called more than once.
using ErrorCallback = std::function<void(const StreamError&)>;

// A built output stream. It starts paused; destroying it releases the device and both callbacks
// (after the destructor returns, neither callback runs again).
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual std::expected<void, std::string> play() = 0;
  virtual std::expected<void, std::string> pause() = 0;
};

// The host's output side: devices in the host's order, addressed by their position in the list.
class AudioHost {
 public:
  virtual ~AudioHost() = default;

  virtual std::expected<std::size_t, std::string> output_device_count() = 0;
  virtual std::expected<std::string, std::string> output_device_name(std::size_t index) = 0;
  virtual std::expected<OutputConfig, std::string> default_output_config(std::size_t index) = 0;

  virtual std::expected<std::unique_ptr<OutputStream>, std::string> build_output_stream(
      const OutputDevice& device, const StreamConfig& config, SampleFormat format,
      DataCallback on_data, ErrorCallback on_error) = 0;
};

// The system's audio host (SDL2 over the platform's sound server).
std::expected<std::shared_ptr<AudioHost>, std::string> default_audio_host();

}  // namespace platform
