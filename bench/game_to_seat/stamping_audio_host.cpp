/*
 * Wraps another audio host so that each output stream's data callback is timed. The wrapper reads
 * the clock before the inner callback fills the buffer, then tests the filled buffer for sound and
 * stores the instant when a silent buffer is followed by a sounding one. The instants live in a
 * fixed vector written by the render thread and published through count_ with release and acquire.
 * sound_starts can therefore copy the filled prefix from another thread without a lock.
 */
#include "stamping_audio_host.hpp"

#include <algorithm>
#include <cstring>

namespace game_to_seat {
namespace {

// Each whole sample is read with memcpy because the byte buffer need not be aligned for Float; a
// trailing partial sample is ignored. Comparing with zero treats -0.0 as silence too.
template <typename Float>
bool any_nonzero(std::span<const std::byte> buffer) {
  for (std::size_t at = 0; at + sizeof(Float) <= buffer.size(); at += sizeof(Float)) {
    Float value;
    std::memcpy(&value, buffer.data() + at, sizeof value);
    if (value != Float{0}) return true;
  }
  return false;
}

}  // namespace

bool carries_sound(std::span<const std::byte> buffer, platform::SampleFormat format) {
  switch (format) {
    case platform::SampleFormat::F32:
      return any_nonzero<float>(buffer);
    case platform::SampleFormat::F64:
      return any_nonzero<double>(buffer);
    // Any other format falls back to a byte test: any nonzero byte counts as sound.
    default:
      return std::any_of(buffer.begin(), buffer.end(),
                         [](std::byte b) { return b != std::byte{0}; });
  }
}

StampingAudioHost::StampingAudioHost(std::shared_ptr<platform::AudioHost> inner,
                                     std::size_t capacity)
    : inner_(std::move(inner)), starts_(capacity) {}

std::expected<std::unique_ptr<platform::OutputStream>, std::string>
StampingAudioHost::build_output_stream(const platform::OutputDevice& device,
                                       const platform::StreamConfig& config,
                                       platform::SampleFormat format,
                                       platform::DataCallback on_data,
                                       platform::ErrorCallback on_error) {
  auto stamped = [this, format, on_data = std::move(on_data)](std::span<std::byte> buffer) {
    // Read before on_data runs, so the stamp is when the callback began, not when the effects
    // finished filling the buffer.
    const auto began = Clock::now();
    on_data(buffer);
    note(began, buffer, format);
  };
  return inner_->build_output_stream(device, config, format, std::move(stamped),
                                     std::move(on_error));
}

void StampingAudioHost::note(Clock::time_point began, std::span<const std::byte> buffer,
                             platform::SampleFormat format) {
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  const bool sound = carries_sound(buffer, format);
  // Only the first sounding buffer after a silent one is stored. Once the vector is full, later
  // starts are dropped, while callbacks_ still counts every callback.
  if (sound && !sounding_) {
    const std::size_t count = count_.load(std::memory_order_relaxed);
    if (count < starts_.size()) {
      starts_[count] = began;
      // The release store comes after the slot is written, so a reader that acquires this count
      // also sees the stored instant.
      count_.store(count + 1, std::memory_order_release);
    }
  }
  sounding_ = sound;
}

std::vector<Clock::time_point> StampingAudioHost::sound_starts() const {
  const std::size_t count = count_.load(std::memory_order_acquire);
  return {starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace game_to_seat
