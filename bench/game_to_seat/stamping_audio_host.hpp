#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "onsets.hpp"
#include "platform/audio_host.hpp"

namespace game_to_seat {

// An audio host that hands everything to another one and, in each stream it builds, notes the
// instant each callback began whose buffer carried sound after a silent one (the instant the
// change left the effects for the sound server). Silence is an all-zero buffer (±0.0 for float
// formats). One stream at a time; up to `capacity` instants are kept, later ones are counted only.
class StampingAudioHost final : public platform::AudioHost {
 public:
  StampingAudioHost(std::shared_ptr<platform::AudioHost> inner, std::size_t capacity);

  std::expected<std::size_t, std::string> output_device_count() override {
    return inner_->output_device_count();
  }
  std::expected<std::string, std::string> output_device_name(std::size_t index) override {
    return inner_->output_device_name(index);
  }
  std::expected<platform::OutputConfig, std::string> default_output_config(
      std::size_t index) override {
    return inner_->default_output_config(index);
  }
  std::expected<std::unique_ptr<platform::OutputStream>, std::string> build_output_stream(
      const platform::OutputDevice& device, const platform::StreamConfig& config,
      platform::SampleFormat format, platform::DataCallback on_data,
      platform::ErrorCallback on_error) override;

  // The instants noted so far, in order.
  std::vector<Clock::time_point> sound_starts() const;
  std::uint64_t callbacks() const { return callbacks_.load(std::memory_order_relaxed); }

 private:
  void note(Clock::time_point began, std::span<const std::byte> buffer,
            platform::SampleFormat format);

  std::shared_ptr<platform::AudioHost> inner_;
  // Written by the render thread only: a slot is filled before `count_` covers it.
  std::vector<Clock::time_point> starts_;
  std::atomic<std::size_t> count_{0};
  std::atomic<std::uint64_t> callbacks_{0};
  bool sounding_ = false;
};

// Whether a buffer of `format` samples carries anything but silence.
bool carries_sound(std::span<const std::byte> buffer, platform::SampleFormat format);

}  // namespace game_to_seat
