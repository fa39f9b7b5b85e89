/*
 * A fake audio host for tests: it serves a scripted device list, fails listing, building or
 * playing on request, and keeps a shared StreamRecord of each built stream so a test can watch it
 * after the stream is handed off. build_output_stream stores the callbacks in a new record,
 * appends it to streams_ and wakes wait_for_stream. The returned ScriptedStream writes play, pause
 * and release into that record under the record's mutex. When a paced observer is set, play starts
 * a thread that renders at the buffer's real-time rate. The play error and observer are copied at
 * build, so the setters only affect streams built after them.
 */
#include "platform/testing/scripted_audio_host.hpp"

#include <stop_token>
#include <thread>
#include <utility>

#include "concurrency/thread.hpp"

namespace platform::testing {

// Runs on_data_ while holding the record's mutex, and the destructor clears on_data_ under the
// same lock, so the callback never runs after release. It returns false once paused or released,
// and the pacer then skips the observer.
bool ScriptedAudioHost::StreamRecord::render(std::span<std::byte> buffer) {
  std::lock_guard lock(mutex_);
  if (!playing_) return false;
  on_data_(buffer);
  return true;
}

// Copies the error callback under the lock and calls it after the lock is released, so the
// callback runs outside the record's mutex. After release the copy is empty and nothing is called.
void ScriptedAudioHost::StreamRecord::fail(const StreamError& error) {
  ErrorCallback on_error;
  {
    std::lock_guard lock(mutex_);
    on_error = on_error_;
  }
  if (on_error) on_error(error);
}

bool ScriptedAudioHost::StreamRecord::playing() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

bool ScriptedAudioHost::StreamRecord::released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

// Returns a copy, so a test can read it while the stream keeps appending.
std::vector<std::string> ScriptedAudioHost::StreamRecord::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// The stream handed to the caller; the host keeps only its record.
class ScriptedStream final : public OutputStream {
 public:
  ScriptedStream(std::shared_ptr<ScriptedAudioHost::StreamRecord> record,
                 std::optional<std::string> play_error, ScriptedAudioHost::RenderObserver observer)
      : record_(std::move(record)),
        play_error_(std::move(play_error)),
        observer_(std::move(observer)) {}

  // Stops the pacer first: assigning an empty jthread requests stop and joins. Its lambda captures
  // this, so the thread must end before the members it uses are destroyed and before the record is
  // marked released.
  ~ScriptedStream() override {
    pacer_ = {};
    std::lock_guard lock(record_->mutex_);
    record_->playing_ = false;
    record_->released_ = true;
    record_->on_data_ = nullptr;
    record_->on_error_ = nullptr;
    record_->events_.emplace_back("release");
  }

  std::expected<void, std::string> play() override {
    if (play_error_) return std::unexpected(*play_error_);
    {
      std::lock_guard lock(record_->mutex_);
      record_->playing_ = true;
      record_->events_.emplace_back("play");
    }
    // There is only one pacer per stream: a second play keeps the thread already running. Pause
    // resets pacer_, so a later play starts a new one.
    if (observer_ && !pacer_.joinable()) {
      pacer_ = concurrency::start_thread("scripted device",
                                         [this](std::stop_token stop) { pace(std::move(stop)); });
    }
    return {};
  }

  std::expected<void, std::string> pause() override {
    // Joining here leaves pacer_ not joinable, which is what lets the next play start a fresh
    // thread.
    pacer_ = {};
    std::lock_guard lock(record_->mutex_);
    record_->playing_ = false;
    record_->events_.emplace_back("pause");
    return {};
  }

 private:
  // Example: 512 frames, 2 channels and a 4-byte sample make a 4096-byte buffer, and at 48000 Hz
  // the period is 512/48000 s, about 10.67 ms. The observer gets the time each render started.
  void pace(std::stop_token stop) {
    const auto& config = record_->config;
    std::vector<std::byte> buffer(std::size_t{config.buffer_frames} * config.channels *
                                  sample_bytes(record_->format));
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(config.buffer_frames) / config.sample_rate));
    auto next = std::chrono::steady_clock::now();
    while (!stop.stop_requested()) {
      const auto started = std::chrono::steady_clock::now();
      if (record_->render(buffer)) observer_(buffer, started);
      // The deadline is absolute and advances by one period, so time spent rendering does not add
      // up as drift. After an overrun, sleep_until returns at once and the loop catches up.
      next += period;
      std::this_thread::sleep_until(next);
    }
  }

  std::shared_ptr<ScriptedAudioHost::StreamRecord> record_;
  std::optional<std::string> play_error_;
  ScriptedAudioHost::RenderObserver observer_;
  std::jthread pacer_;
};

ScriptedAudioHost::ScriptedAudioHost(std::vector<Device> devices) : devices_(std::move(devices)) {}

void ScriptedAudioHost::set_devices(std::vector<Device> devices) {
  std::lock_guard lock(mutex_);
  devices_ = std::move(devices);
}

void ScriptedAudioHost::set_listing_fails(bool fails) {
  std::lock_guard lock(mutex_);
  listing_fails_ = fails;
}

void ScriptedAudioHost::set_build_error(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  build_error_ = std::move(error);
}

void ScriptedAudioHost::set_play_error(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  play_error_ = std::move(error);
}

void ScriptedAudioHost::set_paced(RenderObserver observer) {
  std::lock_guard lock(mutex_);
  paced_observer_ = std::move(observer);
}

std::vector<std::shared_ptr<ScriptedAudioHost::StreamRecord>> ScriptedAudioHost::streams() const {
  std::lock_guard lock(mutex_);
  return streams_;
}

std::shared_ptr<ScriptedAudioHost::StreamRecord> ScriptedAudioHost::wait_for_stream(
    std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Returns nullptr on timeout. Otherwise it returns the newest record, which is later than the
  // count-th if more streams were built meanwhile.
  if (!built_.wait_for(lock, timeout, [&] { return streams_.size() >= count; })) return nullptr;
  return streams_.back();
}

std::expected<std::size_t, std::string> ScriptedAudioHost::output_device_count() {
  std::lock_guard lock(mutex_);
  if (listing_fails_) return std::unexpected(std::string("listing failed"));
  return devices_.size();
}

std::expected<std::string, std::string> ScriptedAudioHost::output_device_name(std::size_t index) {
  std::lock_guard lock(mutex_);
  // A device whose name is empty is an error, just like an index past the end.
  if (index >= devices_.size() || !devices_[index].name) {
    return std::unexpected(std::string("no name for device ") + std::to_string(index));
  }
  return *devices_[index].name;
}

std::expected<OutputConfig, std::string> ScriptedAudioHost::default_output_config(
    std::size_t index) {
  std::lock_guard lock(mutex_);
  if (index >= devices_.size()) return std::unexpected(std::string("no such device"));
  return devices_[index].config;
}

std::expected<std::unique_ptr<OutputStream>, std::string> ScriptedAudioHost::build_output_stream(
    const OutputDevice& device, const StreamConfig& config, SampleFormat format,
    DataCallback on_data, ErrorCallback on_error) {
  std::lock_guard lock(mutex_);
  // Fails before any record exists, so a failed build leaves streams_ unchanged and wakes no
  // waiter.
  if (build_error_) return std::unexpected(*build_error_);
  auto record = std::make_shared<StreamRecord>();
  record->device = device;
  record->config = config;
  record->format = format;
  record->on_data_ = std::move(on_data);
  record->on_error_ = std::move(on_error);
  streams_.push_back(record);
  built_.notify_all();
  return std::make_unique<ScriptedStream>(record, play_error_, paced_observer_);
}

}  // namespace platform::testing
