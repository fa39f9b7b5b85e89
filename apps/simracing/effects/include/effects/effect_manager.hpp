#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/analytics.hpp"
#include "concurrency/broadcast.hpp"
#include "concurrency/slot.hpp"
#include "effects/output_stream.hpp"
#include "effects/seat.hpp"
#include "platform/audio_host.hpp"
#include "telemetry/car_state.hpp"

namespace effects {

// start_playback failed: no seat was given, or the stream could not be built or played.
struct PlaybackError {
  enum class Kind : std::uint8_t { NoSeat, StreamFailed };
  Kind kind = Kind::NoSeat;
  std::string message;  // the stream's failure; empty for NoSeat
  bool operator==(const PlaybackError&) const = default;
};

// "PlaybackError", or "PlaybackError(<message>)" for a stream failure.
std::string debug(const PlaybackError& error);

// What the effect manager uses of the running program.
struct AppHandle {
  // The managed Game slot: set at session start, cleared at session stop. Taken before the
  // effect list, never while holding it.
  std::shared_ptr<concurrency::Slot<telemetry::Game>> game;
  std::shared_ptr<analytics::Analytics> analytics;
  // Where settings.json lives.
  std::function<std::expected<std::filesystem::path, std::string>()> settings_path;
  // Restarts the program after a stream error.
  std::function<void()> restart;
};

using TelemetryReceiver = concurrency::Broadcast<telemetry::TelemetryMessage>::Receiver;

// Owns the running effect list and the seat's output stream. Its effects thread turns the
// telemetry broadcast into effect updates: car states update every effect, a session start
// reloads the stored built-in set, a session stop silences and resets every effect. Playback is
// one stream thread per start.
class EffectManager {
 public:
  // The buffer size asked for when the device reports no range.
  static constexpr std::uint32_t kDefaultBufferFrames = 512;

  // Starts with the Assetto Corsa immersive set at gains 0.8, not playing, with the effects
  // thread running. The stream's channel count is the seat kind's. The buffer is
  // `buffer_frames`, raised to the device's minimum and lowered to its maximum when it reports
  // a range.
  EffectManager(const Seat& seat, std::shared_ptr<platform::AudioHost> host,
                platform::OutputDevice device, const platform::OutputConfig& config, AppHandle app,
                TelemetryReceiver telemetry, std::uint32_t buffer_frames = kDefaultBufferFrames);
  // Prints the call stack, stops the stream and the effects thread and waits for both.
  ~EffectManager();
  EffectManager(const EffectManager&) = delete;
  EffectManager& operator=(const EffectManager&) = delete;

  // Starts the output stream and waits until it plays. Fails without a seat (also while a stream
  // runs) and when the stream cannot be built or played; nothing then counts as playing, so a
  // later start tries again. Succeeds at once when a stream already runs.
  std::expected<void, PlaybackError> start_playback(const std::optional<Seat>& seat);
  // Tells the running stream to stop, if one runs; does not wait for it.
  void stop_playback();
  // Swaps the effect list; a running stream is stopped first and started again with `seat`
  // afterwards. While a stream runs the seat must be given: without it nothing changes, the
  // stream goes on and the result is PlaybackError (NoSeat). A stream that cannot start again
  // fails the same way as start_playback; the new list is in place then and nothing plays.
  std::expected<void, PlaybackError> replace_effects(EffectList effects,
                                                     const std::optional<Seat>& seat);

  bool playing() const { return running_.has_value(); }
  const platform::StreamConfig& stream_config() const { return stream_config_; }
  const EffectsHandle& effects() const { return effects_; }

 private:
  // The thread is declared first so that the sender goes first: a thread being joined has
  // already seen its channel close.
  struct StreamThread {
    std::jthread thread;
    StopSender stop;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void retire(StreamThread stream);

  std::shared_ptr<platform::AudioHost> host_;
  platform::OutputDevice device_;
  platform::SampleFormat sample_format_;
  platform::StreamConfig stream_config_;
  AppHandle app_;
  EffectsHandle effects_;
  std::optional<StreamThread> running_;
  std::vector<StreamThread> retired_;
  std::jthread effects_thread_;
};

}  // namespace effects
