// Feeds arbitrary bytes to the preset and settings readers. Whatever they accept must be written
// and read back to the same record, in both writing styles.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "effects/preset_json.hpp"

namespace {

void check_profile_round_trip(const effects::ProfileV2& profile) {
  std::string compact;
  if (!effects::serialize_profile_v2(compact, profile)) return;  // a float that is not finite
  auto back = effects::parse_profile_v2(compact);
  if (!back || !(*back == profile)) std::abort();
  auto pretty = effects::serialize_profile_v2_pretty(profile);
  if (!pretty) std::abort();
  auto pretty_back = effects::parse_profile_v2(pretty->second);
  if (!pretty_back || !(*pretty_back == profile)) std::abort();
}

void check_settings_round_trip(const effects::UserSettings& settings) {
  std::string compact;
  effects::serialize_user_settings(compact, settings);
  std::string pretty;
  effects::serialize_user_settings_pretty(pretty, settings);
  for (const std::string& text : {compact, pretty}) {
    auto back = effects::parse_user_settings(text);
    if (!back || !(*back == settings)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto profile = effects::parse_profile(text)) {
    check_profile_round_trip(effects::into_profile_v2(std::move(*profile)));
  }
  if (auto settings = effects::parse_user_settings(text)) check_settings_round_trip(*settings);
  return 0;
}
