#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_host.hpp"

namespace platform::testing {

// An audio host whose devices and failures a test or a benchmark sets up in advance. Its streams
// render only when asked to (render) or, with `paced`, on a thread of their own at the pace of a
// real device (one buffer per buffer period).
class ScriptedAudioHost final : public AudioHost {
 public:
  struct Device {
    std::optional<std::string> name;  // absent: the name cannot be read
    std::expected<OutputConfig, std::string> config;
  };

  // What the host knows of one stream it built; stays readable after the stream is released.
  class StreamRecord {
   public:
    OutputDevice device;
    StreamConfig config;
    SampleFormat format = SampleFormat::F32;

    // Runs the data callback on `buffer` when the stream plays; false when it does not.
    bool render(std::span<std::byte> buffer);
    // Runs the error callback as a failing backend would.
    void fail(const StreamError& error);
    bool playing() const;
    bool released() const;
    // "play", "pause" and "release", in the order they happened.
    std::vector<std::string> events() const;

   private:
    friend class ScriptedAudioHost;
    friend class ScriptedStream;
    mutable std::mutex mutex_;
    DataCallback on_data_;
    ErrorCallback on_error_;
    bool playing_ = false;
    bool released_ = false;
    std::vector<std::string> events_;
  };

  // Called after each paced buffer with the samples written and the time the callback started.
  using RenderObserver =
      std::function<void(std::span<const std::byte>, std::chrono::steady_clock::time_point)>;

  explicit ScriptedAudioHost(std::vector<Device> devices = {});

  void set_devices(std::vector<Device> devices);
  void set_listing_fails(bool fails);
  void set_build_error(std::optional<std::string> error);
  void set_play_error(std::optional<std::string> error);
  void set_paced(RenderObserver observer);

  // Every stream built so far, oldest first.
  std::vector<std::shared_ptr<StreamRecord>> streams() const;
  // Waits until at least `count` streams were built; the newest, or null after `timeout`.
  std::shared_ptr<StreamRecord> wait_for_stream(std::size_t count,
                                                std::chrono::milliseconds timeout) const;

  std::expected<std::size_t, std::string> output_device_count() override;
  std::expected<std::string, std::string> output_device_name(std::size_t index) override;
  std::expected<OutputConfig, std::string> default_output_config(std::size_t index) override;
  std::expected<std::unique_ptr<OutputStream>, std::string> build_output_stream(
      const OutputDevice& device, const StreamConfig& config, SampleFormat format,
      DataCallback on_data, ErrorCallback on_error) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable built_;
  std::vector<Device> devices_;
  bool listing_fails_ = false;
  std::optional<std::string> build_error_;
  std::optional<std::string> play_error_;
  RenderObserver paced_observer_;
  std::vector<std::shared_ptr<StreamRecord>> streams_;
};

}  // namespace platform::testing
