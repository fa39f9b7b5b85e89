#pragma once

#include <cstdint>
#include <string>

namespace app {

// The set-up flag: false from start until a set-up completes, then true for the rest of the run.
struct AppState {
  bool setup = false;
  bool operator==(const AppState&) const = default;
};

// {"setup":true} or {"setup":false}
std::string to_json(const AppState& state);

// The chosen output device's frame rate, as a type of its own so that it can be registered and
// looked up by type.
struct SampleRate {
  std::uint32_t frames_per_second = 0;
  bool operator==(const SampleRate&) const = default;
};

}  // namespace app
