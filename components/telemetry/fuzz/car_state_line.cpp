// Feeds arbitrary bytes to the recording-line readers. An accepted car state must be written and
// read back unchanged, unless it holds a float that is not finite (written as null, which no
// reader takes back).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "telemetry/car_state_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto state = telemetry::car_state_from_json(text)) {
    auto back = telemetry::car_state_from_json(telemetry::to_json(*state));
    if (back ? !(*back == *state)
             : back.error().message.rfind("invalid type: null, expected f", 0) != 0) {
      std::abort();
    }
  }
  if (auto info = telemetry::session_info_from_json(text)) {
    auto back = telemetry::session_info_from_json(telemetry::to_json(*info));
    if (!back || !(*back == *info)) std::abort();
  }
  (void)telemetry::game_from_json(text);
  return 0;
}
