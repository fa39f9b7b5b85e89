#include <SDL.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>
#include <utility>

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"
#include "platform/audio_host.hpp"
#include "platform/thread_priority.hpp"
#include "sound_server.hpp"

namespace platform {
namespace {

std::string sdl_error(std::string_view what) { return std::string(what) + ": " + SDL_GetError(); }

std::optional<SampleFormat> from_sdl(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_S8:
      return SampleFormat::I8;
    case AUDIO_U8:
      return SampleFormat::U8;
    case AUDIO_S16SYS:
      return SampleFormat::I16;
    case AUDIO_U16SYS:
      return SampleFormat::U16;
    case AUDIO_S32SYS:
      return SampleFormat::I32;
    case AUDIO_F32SYS:
      return SampleFormat::F32;
    default:
      return std::nullopt;
  }
}

std::optional<SDL_AudioFormat> to_sdl(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
      return AUDIO_S8;
    case SampleFormat::U8:
      return AUDIO_U8;
    case SampleFormat::I16:
      return AUDIO_S16SYS;
    case SampleFormat::U16:
      return AUDIO_U16SYS;
    case SampleFormat::I32:
      return AUDIO_S32SYS;
    case SampleFormat::F32:
      return AUDIO_F32SYS;
    default:
      return std::nullopt;
  }
}

// SDL has no error callback: a device that goes away (SDL_AUDIODEVICEREMOVED) is marked stopped
// while the stream still counts as open, so a watcher polls the device status while it plays. A
// quarter of a second is soon enough to restart after an unplugged seat, and the watcher wakes
// only four times a second beside a game.
constexpr auto kWatchInterval = std::chrono::milliseconds(250);

class SdlOutputStream final : public OutputStream {
 public:
  SdlOutputStream(DataCallback on_data, ErrorCallback on_error)
      : on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  ~SdlOutputStream() override {
    watcher_ = {};
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  std::expected<void, std::string> open(const OutputDevice& device, const StreamConfig& config,
                                        SDL_AudioFormat format) {
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(config.sample_rate);
    wanted.format = format;
    wanted.channels = static_cast<Uint8>(config.channels);
    wanted.samples = static_cast<Uint16>(config.buffer_frames);
    wanted.callback = &SdlOutputStream::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(device.name.c_str(), 0, &wanted, &obtained, 0);
    if (device_ == 0) return std::unexpected(sdl_error("SDL_OpenAudioDevice"));
    return {};
  }

  std::expected<void, std::string> play() override {
    SDL_PauseAudioDevice(device_, 0);
    if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) {
      return std::unexpected(std::string("the audio device did not start playing"));
    }
    if (!watcher_.joinable()) {
      watcher_ = concurrency::start_thread(
          "device watcher", [this](std::stop_token stop) { watch(std::move(stop)); });
    }
    return {};
  }

  std::expected<void, std::string> pause() override {
    watcher_ = {};
    SDL_PauseAudioDevice(device_, 1);
    return {};
  }

 private:
  static void SDLCALL fill(void* self, Uint8* buffer, int length) {
    auto& stream = *static_cast<SdlOutputStream*>(self);
    if (!stream.priority_asked_) {
      stream.priority_asked_ = true;
      raise_this_thread_for_audio();
    }
    stream.on_data_(
        std::span(reinterpret_cast<std::byte*>(buffer), static_cast<std::size_t>(length)));
  }

  void watch(std::stop_token stop) {
    for (;;) {
      if (!concurrency::wait_unless_stopped(stop, kWatchInterval)) return;
      if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        on_error_(StreamError{StreamError::Kind::DeviceNotAvailable, {}});
        return;
      }
    }
  }

  DataCallback on_data_;
  ErrorCallback on_error_;
  SDL_AudioDeviceID device_ = 0;
  std::jthread watcher_;
  // SDL's audio thread gives itself only a raised ordinary priority (nice -20 on Linux), with which
  // it still woke many milliseconds late on a machine loaded by the game, and the stream ran dry.
  // Its first callback asks for a real-time class once; SDL's own hint for that drops the thread
  // to normal priority where the class is refused, so it is not used. Touched on that thread only.
  bool priority_asked_ = false;
};

class SdlAudioHost final : public AudioHost {
 public:
  ~SdlAudioHost() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

  std::expected<std::size_t, std::string> output_device_count() override {
    const int count = SDL_GetNumAudioDevices(0);
    if (count < 0) return std::unexpected(sdl_error("SDL_GetNumAudioDevices"));
    return static_cast<std::size_t>(count);
  }

  std::expected<std::string, std::string> output_device_name(std::size_t index) override {
    const char* name = SDL_GetAudioDeviceName(static_cast<int>(index), 0);
    if (name == nullptr) return std::unexpected(sdl_error("SDL_GetAudioDeviceName"));
    return std::string(name);
  }

  std::expected<OutputConfig, std::string> default_output_config(std::size_t index) override {
    SDL_AudioSpec spec{};
    if (SDL_GetAudioDeviceSpec(static_cast<int>(index), 0, &spec) != 0) {
      return std::unexpected(sdl_error("SDL_GetAudioDeviceSpec"));
    }
    OutputConfig config;
    config.channels = spec.channels;
    config.sample_rate = static_cast<std::uint32_t>(spec.freq);
    // A device format SDL cannot name (a 24-bit sink reports 0) is played as float; SDL converts.
    config.format = from_sdl(spec.format).value_or(SampleFormat::F32);
    return config;
  }

  std::expected<std::unique_ptr<OutputStream>, std::string> build_output_stream(
      const OutputDevice& device, const StreamConfig& config, SampleFormat format,
      DataCallback on_data, ErrorCallback on_error) override {
    const auto sdl_format = to_sdl(format);
    if (!sdl_format) {
      return std::unexpected("sample format " + std::string(debug_name(format)) +
                             " is not supported by the audio host");
    }
    if (config.buffer_frames == 0 || config.buffer_frames > 0xFFFF) {
      return std::unexpected("buffer size " + std::to_string(config.buffer_frames) +
                             " is outside 1..65535 frames");
    }
    auto stream = std::make_unique<SdlOutputStream>(std::move(on_data), std::move(on_error));
    if (auto opened = stream->open(device, config, *sdl_format); !opened) {
      return std::unexpected(opened.error());
    }
    return stream;
  }
};

// The host of a sound server without any output device: it lists none and builds nothing, and
// SDL is not started (see sound_server.hpp).
class NoOutputAudioHost final : public AudioHost {
 public:
  std::expected<std::size_t, std::string> output_device_count() override { return 0; }
  std::expected<std::string, std::string> output_device_name(std::size_t) override {
    return std::unexpected(std::string(kNoOutput));
  }
  std::expected<OutputConfig, std::string> default_output_config(std::size_t) override {
    return std::unexpected(std::string(kNoOutput));
  }
  std::expected<std::unique_ptr<OutputStream>, std::string> build_output_stream(
      const OutputDevice&, const StreamConfig&, SampleFormat, DataCallback,
      ErrorCallback) override {
    return std::unexpected(std::string(kNoOutput));
  }

 private:
  static constexpr std::string_view kNoOutput = "the sound server has no output device";
};

}  // namespace

std::expected<std::shared_ptr<AudioHost>, std::string> default_audio_host() {
  if (sound_server_lacks_output()) return std::make_shared<NoOutputAudioHost>();
  // The program owns its signals (see stop_signals.hpp): SDL would turn SIGINT and SIGTERM into
  // quit events that nobody reads, and Ctrl+C would no longer end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return std::unexpected(sdl_error("SDL_InitSubSystem"));
  }
  return std::make_shared<SdlAudioHost>();
}

}  // namespace platform
