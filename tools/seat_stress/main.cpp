// seat_stress [ROUNDS]: opens an 8-channel stream on the default output, then, ROUNDS times, opens
// a second one beside it and closes the first a moment later, as the program does when it swaps
// its stream, only without pause. Prints "done ROUNDS" and exits with 0 when every open succeeded;
// 1 (with SDL's reason) at the first that failed, as when the sound server died.
#include <SDL2/SDL.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string_view>

namespace {

// Noise at a low level: the sound server mixes real samples, not silence it could pass over.
void fill(void* /*user*/, Uint8* stream, int length) {
  thread_local std::minstd_rand random{1};
  for (int i = 0; i < length; ++i) stream[i] = static_cast<Uint8>(random() & 0x3f);
}

// The program's stream: 48 kHz, 16-bit, 8 channels, 128 frames a period.
SDL_AudioDeviceID open_stream() {
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = 8;
  wanted.samples = 128;
  wanted.callback = fill;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 100;
  if (argc > 1) {
    const std::string_view text = argv[1];
    if (std::from_chars(text.data(), text.data() + text.size(), rounds).ec != std::errc{} ||
        rounds < 0) {
      std::fprintf(stderr, "usage: seat_stress [ROUNDS]\n");
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "seat_stress: %s\n", SDL_GetError());
    return 1;
  }
  std::minstd_rand random{std::random_device{}()};
  SDL_AudioDeviceID playing = open_stream();
  for (int round = 0; playing != 0 && round < rounds; ++round) {
    SDL_Delay(random() % 8);
    const SDL_AudioDeviceID next = open_stream();
    SDL_Delay(random() % 20);
    SDL_CloseAudioDevice(playing);
    playing = next;
  }
  if (playing == 0) {
    std::fprintf(stderr, "seat_stress: cannot open a stream: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
  }
  SDL_CloseAudioDevice(playing);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::printf("done %d\n", rounds);
  return 0;
}
