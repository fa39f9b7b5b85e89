// A preset's gains on their way from the file to the seat: a number beyond single precision is
// refused when the preset is read (it would become infinite, which no writer gives back); a finite
// gain, however absurd, is built into the effect as it stands and the mix keeps the output in
// [-1, 1].
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects/effect_factory.hpp"
#include "effects/mix.hpp"
#include "effects/preset_json.hpp"
#include "effects/sample_format.hpp"

namespace effects {
namespace {

std::string preset_with_abs_gain(const std::string& gain) {
  return R"({"profileName":"Loud","version":2,"author":"me","game":"AC","tags":[],)"
         R"("isFavourite":false,"effectSets":[{"effectName":"abs","activeZones":)"
         R"([{"zoneName":"seatFrontLeft","amplitude":1}],"relativeGain":)" +
         gain + "}]}";
}

TEST(PresetGains, BeyondSinglePrecisionIsRefusedOnReading) {
  for (const std::string gain : {"1e39", "-1e39"}) {
    const std::string text = preset_with_abs_gain(gain);
    const auto read = parse_profile_v2(text);
    ASSERT_FALSE(read) << gain;
    EXPECT_EQ(json::display(read.error()),
              "invalid value: floating point `" + gain +
                  "`, expected an f32 within single precision at line 1 column " +
                  std::to_string(text.size() - 3));
    EXPECT_FALSE(profile_v2_from_value(nlohmann::ordered_json::parse(text))) << gain;
  }
}

TEST(PresetGains, AFiniteAbsurdGainIsBuiltAsItStandsAndTheMixStaysInRange) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("drevane-preset-gains-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const auto& [text, gain] : {std::pair{"-1e30", -1e30f}, std::pair{"1000", 1000.0f}}) {
    SCOPED_TRACE(text);
    std::ofstream(folder / "Loud.json") << preset_with_abs_gain(text);
    auto effects = load_custom_effect_set(folder, "Loud", {0.8f, 0.8f}, 48000);
    ASSERT_TRUE(effects) << effects.error();
    ASSERT_EQ(effects->size(), 1u);
    EXPECT_EQ((*effects)[0]->relative_gain(), gain);

    telemetry::CarState braking;
    braking.abs = true;
    DeferredWork deferred;  // ABS records nothing for later
    (*effects)[0]->update(braking, deferred);
    for (int frame = 0; frame < 4800; ++frame) {
      std::array<float, 8> mix{};
      mix_frame(*effects, SeatKind::EightChannelSeat, mix);
      for (const float value : mix) {
        const float out = clamp_mix(value);
        ASSERT_TRUE(out >= -1.0f && out <= 1.0f) << "frame " << frame << ": " << value;
      }
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace effects
