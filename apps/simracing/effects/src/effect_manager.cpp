/*
 * Runs the playback side. The constructor loads a default immersive set into the shared effect
 * state and starts the effects thread. start_playback starts one output-stream thread per run and
 * waits up to ten seconds for its start report. Stopping or a failed start moves the stream into
 * retired_ after dropping its stop sender; finished retired threads are pruned at the next start.
 * replace_effects swaps the list under the shared mutex, stopping playback before the swap and
 * restarting it afterwards when it was playing.
 */
#include "effects/effect_manager.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <source_location>
#include <utility>

#include "call_stack.hpp"
#include "concurrency/thread.hpp"
#include "effects/default_effect_sets.hpp"
#include "effects_thread.hpp"
#include "logging/targets.hpp"

namespace effects {
namespace {

// How long start_playback waits for a new stream to report that it plays.
constexpr auto kStartWait = std::chrono::seconds(10);

logging::Target& manager_log = logging::targets::effect_manager;

// Clamps the wanted frame count into the device's range, and min wins when max lies below it. For
// example, 64 wanted with a range of 128–1024 gives 128; with no range, the wanted count is
// returned unchanged.
std::uint32_t buffer_size(const platform::OutputConfig& config, std::uint32_t wanted) {
  if (!config.buffer_size) return wanted;
  const auto [min, max] = *config.buffer_size;
  return std::clamp(wanted, min, std::max(min, max));
}

// Marks a stream thread finished however its body ends, so that it can be let go of.
struct FinishedFlag {
  std::shared_ptr<std::atomic<bool>> flag;
  ~FinishedFlag() { flag->store(true); }
};

}  // namespace

// NoSeat carries no message, so it prints bare.
std::string debug(const PlaybackError& error) {
  if (error.kind == PlaybackError::Kind::NoSeat) return "PlaybackError";
  return "PlaybackError(" + error.message + ")";
}

EffectManager::EffectManager(const Seat& seat, std::shared_ptr<platform::AudioHost> host,
                             platform::OutputDevice device, const platform::OutputConfig& config,
                             AppHandle app, TelemetryReceiver telemetry,
                             std::uint32_t buffer_frames)
    : host_(std::move(host)),
      device_(std::move(device)),
      sample_format_(config.format),
      stream_config_{channel_count(seat.kind), config.sample_rate,
                     buffer_size(config, buffer_frames)},
      app_(std::move(app)),
      effects_(std::make_shared<SharedEffects>()) {
  // Starts with both the seat and the backrest gain at 0.8 until replace_effects swaps in another
  // list.
  effects_->effects = default_effect_set(telemetry::Game::AssettoCorsa, Immersive{},
                                         config.sample_rate, 0.8F, 0.8F);
  manager_log->debug("Effect Manager Stream Config: {}", platform::debug(stream_config_));
  // The thread state is built once in the capture and moved into effects_thread_main; it shares
  // the same effects_ pointer that the stream threads get.
  effects_thread_ = concurrency::start_thread(
      "effects", [state = EffectsThreadState{std::move(telemetry), effects_, app_,
                                             config.sample_rate}](std::stop_token stop) mutable {
        effects_thread_main(std::move(stop), std::move(state));
      });
}

// Prints a marker and the call stack, then tears down in order: the running stream, then the
// retired streams, then the effects thread.
EffectManager::~EffectManager() {
  const auto where = std::source_location::current();
  std::cerr << "[" << where.file_name() << ":" << where.line() << ":" << where.column()
            << "] \"Effect manager Drop\" = \"Effect manager Drop\"" << std::endl;
  for (const auto& symbol : call_stack_symbols()) std::cout << "    -> " << symbol << '\n';
  std::cout.flush();
  running_.reset();  // its stop sender goes: the stream thread stops its stream
  retired_.clear();  // waits for every stream thread
  effects_thread_ = {};
}

std::expected<void, PlaybackError> EffectManager::start_playback(const std::optional<Seat>& seat) {
  if (!seat) return std::unexpected(PlaybackError{PlaybackError::Kind::NoSeat, {}});
  // Already playing counts as success; the seat passed in is not compared with the one in use.
  if (running_) return {};
  // Prunes only retired threads whose bodies have ended; the others stay until a later start or
  // the destructor.
  std::erase_if(retired_, [](const StreamThread& stream) { return stream.finished->load(); });

  auto [stop_sender, stop_receiver] = concurrency::Channel<StopStream>::create();
  auto [report_sender, report_receiver] =
      concurrency::Channel<std::expected<void, std::string>>::create();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  StreamThreadInputs inputs{std::move(stop_receiver),
                            std::move(report_sender),
                            host_,
                            device_,
                            stream_config_,
                            sample_format_,
                            *seat,
                            effects_,
                            app_.restart};
  StreamThread stream{concurrency::start_thread("output stream",
                                                [inputs = std::move(inputs), finished]() mutable {
                                                  // Created before the body runs, so the flag is set
                                                  // once stream_thread_main returns.
                                                  const FinishedFlag done{finished};
                                                  stream_thread_main(std::move(inputs));
                                                }),
                      std::move(stop_sender), finished};

  // Blocks the caller for up to kStartWait. Empty means a timeout, and any other non-report
  // alternative is treated as the thread ending without a report.
  auto report = report_receiver.recv_for(kStartWait);
  std::string failure;
  if (auto* outcome = std::get_if<std::expected<void, std::string>>(&report)) {
    if (outcome->has_value()) {
      running_ = std::move(stream);
      return {};
    }
    failure = outcome->error();
  } else if (std::holds_alternative<concurrency::Empty>(report)) {
    failure = "the output stream did not start in time";
  } else {
    failure = "the output stream thread ended without a report";
  }
  // A stream that failed or is still starting is retired rather than kept as running; retire drops
  // its stop sender.
  retire(std::move(stream));
  return std::unexpected(PlaybackError{PlaybackError::Kind::StreamFailed, failure});
}

void EffectManager::stop_playback() {
  // running_ is emptied first, so a second call returns at once.
  auto stream = std::exchange(running_, std::nullopt);
  if (!stream) return;
  // A thread that already ended cannot take the message; playback counts as stopped either way.
  stream->stop.send(StopStream{});
  retire(std::move(*stream));
}

void EffectManager::retire(StreamThread stream) {
  // Dropping the sender lets a thread that never got a message see a closed channel.
  { StopSender gone = std::move(stream.stop); }
  retired_.push_back(std::move(stream));
}

std::expected<void, PlaybackError> EffectManager::replace_effects(EffectList effects,
                                                                  const std::optional<Seat>& seat) {
  // When not playing, the seat is not needed, and playback stays off after the swap.
  const bool was_playing = playing();
  if (was_playing) {
    if (!seat) return std::unexpected(PlaybackError{PlaybackError::Kind::NoSeat, {}});
    stop_playback();
  }
  {
    std::lock_guard lock(effects_->mutex);
    // The old list ends up in the local parameter, so the old effects are destroyed at function
    // end, outside the lock.
    effects.swap(effects_->effects);
  }
  // The restart plays the new effects; a failed start is returned even though the swap has already
  // happened.
  if (was_playing) return start_playback(seat);
  return {};
}

}  // namespace effects
