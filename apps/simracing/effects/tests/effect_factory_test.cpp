/*
 * Tests building effects from preset entries, loading presets from a config folder, listing
 * profile names, and creating default profiles. build_effects keeps known entries in order and
 * drops unknown names, but fails the whole list on any bad zone name. It splits roadFeel into
 * front and rear halves and wheelSlip into four wheels, whose limits come only from decimal
 * strings. The folder tests check that unsafe names, oversized files and FIFOs are refused with
 * reasons, and that a default profile rebuilds into the same effects.
 */
#include "effects/effect_factory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/road_feel_effect.hpp"
#include "effects/settings_file.hpp"
#include "effects/wheel_slip_effect.hpp"
#include "logging/testing/log_capture.hpp"
#include "shared_names.hpp"

#ifndef _WIN32
#include "platform/testing/fifo.hpp"
#endif

namespace effects {
namespace {

using logging::testing::LogCapture;

// Both gains are 0.8, so an effect's seat gain is 0.8 × its relative gain; for example 0.5 gives
// 0.4.
constexpr GainSettingsData gains{0.8F, 0.8F};

// Builds an entry with no customizations, so any wheel-slip limits fall back to their defaults.
UiEffect entry(std::string name, std::vector<ActiveZones> zones = {}, float relative_gain = 1.0F) {
  return UiEffect{std::move(name), std::move(zones), relative_gain, std::nullopt};
}

std::vector<std::string> names_of(const EffectList& list) {
  std::vector<std::string> names;
  for (const auto& effect : list) names.emplace_back(effect->name());
  return names;
}

// Keeps only message texts, dropping levels, for comparing against exact strings.
std::vector<std::string> texts(const LogCapture& capture) {
  std::vector<std::string> out;
  for (const auto& line : capture.lines()) out.push_back(line.text);
  return out;
}

TEST(BuildEffects, BuildsKnownEntriesInOrderAndSkipsUnknownNamesSilently) {
  // "Engine" differs from "engine" only in case, yet it is skipped like "foo". The built list
  // keeps input order.
  const auto built =
      build_effects({entry("engine", {}, 0.5F), entry("Engine"), entry("foo"), entry("abs")},
                    effect_factories(), gains, rate);
  ASSERT_TRUE(built);
  EXPECT_EQ(names_of(*built), (std::vector<std::string>{"engine", "abs"}));
  EXPECT_FLOAT_EQ((*built)[0]->relative_gain(), 0.5F);
  EXPECT_FLOAT_EQ((*built)[1]->relative_gain(), 1.0F);
  EXPECT_FLOAT_EQ((*built)[0]->gains().seat, 0.4F);
}

TEST(BuildEffects, OneBadZoneNameRefusesTheWholeListEvenForAnUnknownEffect) {
  // Zone names are checked even for an entry whose effect name is unknown, so the lower-case zone
  // refuses the whole list, ABS included.
  const auto built = build_effects(
      {entry("abs", {{"seatFrontLeft", 1.0F}}), entry("nothing", {{"seatfrontleft", 1.0F}})},
      effect_factories(), gains, rate);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "Invalid Zone Name seatfrontleft");
}

// The front half takes seat-front zones and the rear half takes backrest zones. A middle seat zone
// fits neither, so it is dropped with one warning.
TEST(BuildEffects, RoadFeelSplitsZonesByAxleAndWarnsForMiddleSeatZones) {
  LogCapture log("app_lib::effects::road_feel_front_rear");
  const auto built = build_effects(
      {entry("roadFeel",
             {{"seatFrontLeft", 1.0F}, {"seatMiddleLeft", 0.5F}, {"backrestBottomLeft", 0.7F}})},
      effect_factories(), gains, rate);
  ASSERT_TRUE(built);
  ASSERT_EQ(built->size(), 2u);
  EXPECT_EQ(std::vector<ZoneAmplitude>((*built)[0]->zones().begin(), (*built)[0]->zones().end()),
            (ZoneList{{SeatZone::SeatFrontLeft, 1.0F}}));
  EXPECT_EQ(std::vector<ZoneAmplitude>((*built)[1]->zones().begin(), (*built)[1]->zones().end()),
            (ZoneList{{SeatZone::BackrestBottomLeft, 0.7F}}));
  EXPECT_EQ(texts(log), (std::vector<std::string>{"Roadfeel unmappable zone: seatMiddleLeft"}));

  // Even with no zones, roadFeel still yields both halves, each with an empty zone list.
  const auto empty = build_effects({entry("roadFeel")}, effect_factories(), gains, rate);
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty->size(), 2u);
  EXPECT_TRUE((*empty)[0]->zones().empty());
  EXPECT_TRUE((*empty)[1]->zones().empty());
}

const WheelSlip& slip_at(const EffectList& list, std::size_t index) {
  return dynamic_cast<const WheelSlip&>(*list.at(index));
}

// Each zone goes to its own wheel: seatFrontLeft to front_left (index 0) and backrestMiddleRight
// to rear_right (index 3). With no customizations, each of the four wheels logs a default for both
// start and max, making eight lines, and uses 0.6 and 10.
TEST(BuildEffects, WheelSlipGroupsZonesByWheelWithDefaultsAndEightWarnings) {
  LogCapture log("app_lib::effects::wheel_slip");
  const auto built =
      build_effects({entry("wheelSlip", {{"seatFrontLeft", 1.0F}, {"backrestMiddleRight", 0.5F}})},
                    effect_factories(), gains, rate);
  ASSERT_TRUE(built);
  ASSERT_EQ(built->size(), 4u);
  EXPECT_EQ(slip_at(*built, 0).zones().size(), 1u);
  EXPECT_TRUE(slip_at(*built, 1).zones().empty());
  EXPECT_TRUE(slip_at(*built, 2).zones().empty());
  ASSERT_EQ(slip_at(*built, 3).zones().size(), 1u);
  EXPECT_EQ(slip_at(*built, 3).zones()[0], (ZoneAmplitude{SeatZone::BackrestMiddleRight, 0.5F}));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(slip_at(*built, i).start_slip(), 0.6F);
    EXPECT_FLOAT_EQ(slip_at(*built, i).max_slip(), 10.0F);
  }
  const auto lines = texts(log);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), "Using default value for wheelslip value front_left__start_slip");
  EXPECT_EQ(lines.back(), "Using default value for wheelslip value rear_right__max_slip");
}

struct SlipCase {
  const char* label;
  nlohmann::ordered_json start;
  nlohmann::ordered_json max;
  float expected_start;
  float expected_max;
};

TEST(BuildEffects, WheelSlipParametersComeFromDecimalTextsOnly) {
  // Each limit is taken only from a plain decimal string, and anything else falls back to that one
  // limit's default. When both parse but start is not below max, as in 5/5 and 9/2, both become
  // defaults.
  const std::vector<SlipCase> cases = {
      {"decimal texts", "0.50", "8.25", 0.5F, 8.25F},
      {"JSON numbers are not stored parameters", 0.5, 8.0, 0.6F, 10.0F},
      {"surrounding blanks", " 0.5", "8 ", 0.6F, 10.0F},
      {"not a number", "NaN", "8", 0.6F, 8.0F},
      {"infinite", "0.5", "inf", 0.5F, 10.0F},
      {"start not below max", "5", "5", 0.6F, 10.0F},
      {"start above max", "9", "2", 0.6F, 10.0F},
  };
  for (const auto& c : cases) {
    UiEffect effect = entry("wheelSlip", {{"seatFrontLeft", 1.0F}});
    effect.customizations =
        Customizations{{"front_left__start_slip", c.start}, {"front_left__max_slip", c.max}};
    const auto built = build_effects({effect}, effect_factories(), gains, rate);
    ASSERT_TRUE(built) << c.label;
    EXPECT_FLOAT_EQ(slip_at(*built, 0).start_slip(), c.expected_start) << c.label;
    EXPECT_FLOAT_EQ(slip_at(*built, 0).max_slip(), c.expected_max) << c.label;
  }
}

// Each test gets its own folder under the temp directory, named by random seed and test name.
// Removing it first clears anything left from an earlier run.
class ConfigFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("drevane-factory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "config");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
  // statement, so the file is complete before it is read.
  void write(const std::filesystem::path& relative, std::string_view text) {
    std::ofstream(folder_ / relative, std::ios::binary) << text;
  }
  std::filesystem::path config() const { return folder_ / "config"; }

  std::filesystem::path folder_;
};

TEST_F(ConfigFolder, LoadCustomEffectSetReadsOnlyPresetsInsideTheFolder) {
  write("config/Mine.json",
        R"({"profileName":"Mine","version":2,"author":"me","game":"ACC","tags":[],)"
        R"("isFavourite":false,"effectSets":[{"effectName":"abs","activeZones":[]}]})");
  // A bare array is not a v2 profile and is expected to fail as invalid JSON.
  write("config/Legacy.json", R"([{"effectName":"abs","activeZones":[]}])");
  // This file sits outside config/, so a name reaching it through "../outside" must be refused.
  write("outside.json", R"({"profileName":"x","version":2,"author":"","game":"AC","tags":[],)"
                        R"("isFavourite":false,"effectSets":[]})");

  const auto mine = load_custom_effect_set(config(), "Mine", gains, rate);
  ASSERT_TRUE(mine);
  EXPECT_EQ(names_of(*mine), (std::vector<std::string>{"abs"}));

  LogCapture log("app_lib::effects::customization");
  // A missing preset gives a generic error and logs exactly one line with the cause.
  const auto missing = load_custom_effect_set(config(), "Nope", gains, rate);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Unable to read content of " + (config() / "Nope.json").string());
  EXPECT_EQ(log.lines().size(), 1u);

  const auto legacy = load_custom_effect_set(config(), "Legacy", gains, rate);
  ASSERT_FALSE(legacy);
  EXPECT_TRUE(legacy.error().starts_with("Invalid Json: ")) << legacy.error();

  // The error quotes the value it could not read: escaped and cut, whatever its length.
  write("config/Long.json",
        R"({"profileName":"Long","version":"2)" + std::string(100000, 'x') + R"(\n[forged]"})");
  const auto long_value = load_custom_effect_set(config(), "Long", gains, rate);
  ASSERT_FALSE(long_value);
  EXPECT_LT(long_value.error().size(), 400u) << long_value.error();
  EXPECT_EQ(long_value.error().find('\n'), std::string::npos) << long_value.error();

  // Names with a parent step, a separator, a drive prefix, a reserved device name or a trailing
  // dot must each give an error starting "Invalid name".
  for (const char* name : {"../outside", "a/b", "C:x", "CON", "x."}) {
    const auto refused = load_custom_effect_set(config(), name, gains, rate);
    ASSERT_FALSE(refused) << name;
    EXPECT_TRUE(refused.error().starts_with("Invalid name")) << refused.error();
  }
}

// A preset or settings file over 1 MiB, or a FIFO in its place, is refused unread (a FIFO without
// waiting for a writer), and the reason is given.
TEST_F(ConfigFolder, AHugeFileOrAFifoIsRefusedUnreadWithTheReason) {
  const std::string huge(2 * 1024 * 1024, 'b');
  write("config/Big.json", R"({"profileName":"Big","version":2,"author":")" + huge +
                               R"(","game":"AC","tags":[],"isFavourite":false,"effectSets":[]})");
  write("config/settings.json",
        R"({"effectSetName":")" + huge + R"(","gain":{"seat":1,"backrest":2}})");
  const std::string too_large = "the file is larger than 1048576 bytes";

  LogCapture log("app_lib::effects::customization");
  const auto preset = load_custom_effect_set(config(), "Big", gains, rate);
  ASSERT_FALSE(preset);
  // The preset loader's error stays generic and the reason goes to the log. read_user_settings
  // instead puts the reason at the end of its own error.
  EXPECT_EQ(preset.error(), "Unable to read content of " + (config() / "Big.json").string());
  EXPECT_EQ(texts(log), std::vector<std::string>{too_large});
  const auto settings = read_user_settings(config() / "settings.json");
  ASSERT_FALSE(settings);
  EXPECT_TRUE(settings.error().ends_with(too_large)) << settings.error();

#ifndef _WIN32
  // from_fifo is empty when the call did not return, which means the read waited for a writer.
  const platform::testing::Fifo fifo(config() / "Night.json");
  const auto from_fifo =
      fifo.finishes([&] { return load_custom_effect_set(config(), "Night", gains, rate); });
  ASSERT_TRUE(from_fifo) << "the preset's read waited for a writer";
  EXPECT_FALSE(*from_fifo);
  EXPECT_EQ(texts(log).back(), "not a regular file");
  const auto settings_from_fifo =
      fifo.finishes([&] { return read_user_settings(config() / "Night.json"); });
  ASSERT_TRUE(settings_from_fifo) << "the settings' read waited for a writer";
  ASSERT_FALSE(*settings_from_fifo);
  EXPECT_TRUE(settings_from_fifo->error().ends_with("not a regular file"));
#endif
}

// Files whose name holds "settings" are left out, here settings.json and "old settings
// backup.json". A subfolder is listed by its name, and other files by their stem.
TEST_F(ConfigFolder, ProfileNamesLeaveOutSettingsFilesAndListingErrors) {
  write("config/settings.json", "{}");
  write("config/Immersive AC GT.json", "{}");
  write("config/old settings backup.json", "{}");
  std::filesystem::create_directories(config() / "migrated");

  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(config())) {
    if (auto name = profile_name_of_entry(item.path())) names.push_back(*name);
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Immersive AC GT", "migrated"}));
  // An entry passed as a listing error yields no name.
  EXPECT_FALSE(profile_name_of_entry(std::unexpected(std::make_error_code(std::errc::io_error))));
  // A name the system holds but that is not Unicode text: bytes that are not UTF-8 on POSIX, an
  // unpaired surrogate in Windows' UTF-16 (narrow text would be read through the code page there).
#ifdef _WIN32
  EXPECT_FALSE(profile_name_of_entry(std::filesystem::path(std::wstring(L"bad\xD800name.json"))));
#else
  EXPECT_FALSE(profile_name_of_entry(std::filesystem::path("bad\xFFname.json")));
#endif
}

// A default profile carries fixed metadata. Its effects are the default set's entries, except that
// all road-feel halves merge into one "roadFeel" entry and all wheel slips into one "wheelSlip"
// entry. These come after the others, and roadFeel appears only if any road-feel zone exists.
TEST(CreateDefaultProfile, MergesSplitKindsIntoOneEntryEachAfterTheOthers) {
  const ProfileV2 profile =
      create_default_profile("Immersive AC GT", DefaultSet::ImmersiveGT, rate);
  EXPECT_EQ(profile.profile_name, "Immersive AC GT");
  EXPECT_EQ(profile.author, "Powered by Brannoc!");
  EXPECT_EQ(profile.game, telemetry::Game::AssettoCorsa);
  EXPECT_EQ(profile.version, 2);
  EXPECT_TRUE(profile.tags.empty());
  EXPECT_FALSE(profile.is_favourite);

  const EffectList set = default_effect_set(telemetry::Game::AssettoCorsa,
                                            Custome{DefaultSet::ImmersiveGT}, rate, 0.8F, 0.8F);
  std::vector<std::string> expected_names;
  std::size_t road_feel_zones = 0;
  std::size_t wheel_slip_zones = 0;
  for (const auto& effect : set) {
    const std::string name(effect->name());
    if (name.find("road_feel") != std::string::npos) {
      road_feel_zones += effect->zones().size();
    } else if (name.find("wheel_slip") != std::string::npos) {
      wheel_slip_zones += effect->zones().size();
    } else {
      expected_names.push_back(name);
    }
  }
  if (road_feel_zones > 0) expected_names.push_back("roadFeel");
  expected_names.push_back("wheelSlip");

  std::vector<std::string> names;
  for (const auto& e : profile.effect_sets) names.push_back(e.effect_name);
  EXPECT_EQ(names, expected_names);

  const UiEffect& slip = profile.effect_sets.back();
  EXPECT_EQ(slip.active_zones.size(), wheel_slip_zones);
  ASSERT_TRUE(slip.customizations);
  // Eight customizations are the four wheels × start and max, stored as JSON strings so that the
  // factory reads them back.
  EXPECT_EQ(slip.customizations->size(), 8u);
  EXPECT_TRUE(slip.customizations->at("rear_right__max_slip").is_string());
  if (road_feel_zones > 0) {
    const UiEffect& road = profile.effect_sets[profile.effect_sets.size() - 2];
    EXPECT_EQ(road.active_zones.size(), road_feel_zones);
    // The roadFeel entry carries no customizations.
    EXPECT_FALSE(road.customizations);
  }
}

// Names are compared after sorting, because merging the split effects changes their order but not
// which effects are rebuilt.
TEST(CreateDefaultProfile, RoundTripsThroughTheFactoryToTheSameEffects) {
  for (const DefaultSet set :
       {DefaultSet::ImmersiveGT, DefaultSet::CompetetiveGT, DefaultSet::ImmersiveStreetCar}) {
    const ProfileV2 profile = create_default_profile("x", set, rate);
    const auto rebuilt = build_effects(profile.effect_sets, effect_factories(), gains, rate);
    ASSERT_TRUE(rebuilt);
    const EffectList original =
        default_effect_set(telemetry::Game::AssettoCorsa, Custome{set}, rate, 0.8F, 0.8F);
    std::vector<std::string> original_names = names_of(original);
    std::vector<std::string> rebuilt_names = names_of(*rebuilt);
    std::ranges::sort(original_names);
    std::ranges::sort(rebuilt_names);
    EXPECT_EQ(rebuilt_names, original_names) << debug_name(set);
  }
}

}  // namespace
}  // namespace effects
