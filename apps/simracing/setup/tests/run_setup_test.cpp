/*
 * Runs run_setup once for each scenario: a config folder's files, a value of the reset variable,
 * the exact files expected after, and the rename usage events expected. Helpers build the built-in
 * presets at 48000 Hz in compact or pretty form. Preset files are compared as presets, so files
 * that were read and written again may differ in key order. After each run the test also checks
 * what a successful set-up registers: seat, sample rate, replay controller, provider, a playing
 * effect manager and the recorder state.
 */
#include <sys/resource.h>

#include <csignal>

#include "concurrency/testing/eventually.hpp"
#include "effects/effect_factory.hpp"
#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "logging/testing/log_capture.hpp"
#include "setup/setup_task.hpp"
#include "setup_fixture.hpp"

namespace setup::testing {
namespace {

using Files = std::map<std::string, std::string>;

// The exact bytes of the settings file a first start writes.
const std::string kDefaultSettings = R"({
  "effectSetName": "INTERNAL:IMMERSIVE",
  "gain": {
    "seat": 80,
    "backrest": 80
  }
})";

effects::ProfileV2 builtin(std::string_view title, effects::DefaultSet set) {
  // 48000 matches the sample rate of the fixture's seat device.
  return effects::create_default_profile(title, set, 48000);
}

std::string pretty(const effects::ProfileV2& profile) {
  // value() throws if serialization fails, which fails the test; second is the text.
  return effects::serialize_profile_v2_pretty(profile).value().second;
}

std::string compact(const effects::ProfileV2& profile) {
  std::string text;
  // A failed serialization is recorded as a test failure, and whatever text was produced is
  // returned.
  EXPECT_TRUE(effects::serialize_profile_v2(text, profile));
  return text;
}

// The config folder after a first start.
Files default_files() {
  return {{"settings.json", kDefaultSettings},
          {"Immersive AC GT.json",
           pretty(builtin("Immersive AC GT", effects::DefaultSet::ImmersiveGT))},
          {"Competitive AC GT.json",
           pretty(builtin("Competitive AC GT", effects::DefaultSet::CompetetiveGT))},
          {"Immersive AC Street Cars.json",
           pretty(builtin("Immersive AC Street Cars", effects::DefaultSet::ImmersiveStreetCar))}};
}

Files with(Files files, const Files& changes) {
  // A change replaces the file of the same name or adds a new one.
  for (const auto& [name, text] : changes) files[name] = text;
  return files;
}

// A preset stored by an older version under the misspelt title, with the user's own author.
effects::ProfileV2 legacy_preset() {
  // The built-in competitive set under the misspelt title. Its own author tells a moved file apart
  // from a freshly written default.
  auto profile = builtin("Competetive AC GT", effects::DefaultSet::CompetetiveGT);
  profile.author = "Kim";
  return profile;
}

// Customizations keep no key order, so a preset that was read and written again is compared as
// a preset, in the same form (compact or pretty); everything else byte for byte.
bool same_file(const std::string& actual, const std::string& expected) {
  if (actual == expected) return true;
  const auto a = effects::parse_profile_v2(actual);
  const auto b = effects::parse_profile_v2(expected);
  // Both texts must parse to equal presets and both be pretty (containing a newline) or both
  // compact. Text that does not parse, such as kUserPreset, matches only byte for byte.
  return a && b && *a == *b && actual.contains('\n') == expected.contains('\n');
}

void expect_same_files(const Files& actual, const Files& expected) {
  // Comparing sizes first makes an unexpected extra file fail the test.
  ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
  for (const auto& [name, text] : expected) {
    const auto found = actual.find(name);
    ASSERT_NE(found, actual.end()) << name;
    EXPECT_TRUE(same_file(found->second, text)) << name << ":\n" << found->second;
  }
}

effects::ProfileV2 retitled(effects::ProfileV2 profile, std::string title) {
  profile.profile_name = std::move(title);
  return profile;
}

const std::string kUserSettings = R"({"effectSetName":"Mine","gain":{"seat":50,"backrest":60}})";
const std::string kUserPreset = R"({"profileName":"Immersive AC GT","edited":true})";
const std::string kNotAPreset = "{not a preset";

struct Scenario {
  std::string name;
  Files before;                    // the config folder before set-up (none: no data folder at all)
  // nullptr unsets the variable, while "" sets it to an empty value.
  const char* reset;               // BRANNOC_DEBUG_EFFECT_RESET, or unset
  Files after;                     // the config folder after set-up, exactly
  std::vector<std::string> usage;  // the "info" of each "rename_competitive" event
};

std::vector<Scenario> scenarios() {
  // The expected reason is built from the parser's own error, so the test does not fix its
  // wording.
  const std::string parse_error =
      "Failed to parse JSON from file: " +
      json::error_excerpt(effects::parse_profile_v2(kNotAPreset).error());
  // The default files, with the user's settings and an edited Immersive preset in place of the
  // defaults.
  const Files user_files = with(
      default_files(), {{"settings.json", kUserSettings}, {"Immersive AC GT.json", kUserPreset}});
  return {
      {"first start", {}, nullptr, default_files(), {}},
      {"files present are left alone", user_files, nullptr, user_files, {}},
      {"reset \"1\" rewrites the presets, not the settings",
       user_files,
       "1",
       with(default_files(), {{"settings.json", kUserSettings}}),
       {}},
      {"reset \"true\" is no reset", user_files, "true", user_files, {}},
      {"reset empty is no reset", user_files, "", user_files, {}},
      {"legacy preset moves to its new title",
       {{"Competetive AC GT.json", compact(legacy_preset())}},
       nullptr,
       with(default_files(),
            {{"Competitive AC GT.json", compact(retitled(legacy_preset(), "Competitive AC GT"))}}),
       {}},
      {"legacy preset that is not a preset stays",
       {{"Competetive AC GT.json", kNotAPreset}},
       nullptr,
       with(default_files(), {{"Competetive AC GT.json", kNotAPreset}}),
       {parse_error}},
      {"legacy preset whose new title is taken stays",
       {{"Competetive AC GT.json", compact(legacy_preset())},
        {"Competitive AC GT.json", kUserPreset}},
       nullptr,
       with(default_files(), {{"Competetive AC GT.json", compact(legacy_preset())},
                              {"Competitive AC GT.json", kUserPreset}}),
       {"Failed to save rename profile: Title should always be unique"}},
  };
}

class RunSetupScenarios : public SetupFixture, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RunSetupScenarios, FilesUsageEventsAndSlots) {
  const Scenario& scenario = GetParam();
  // An empty list means no data folder at all, not an empty config folder.
  if (!scenario.before.empty()) {
    fs::create_directories(config());
    for (const auto& [name, text] : scenario.before) write_file(config() / name, text);
  }
  ScopedEnv reset("BRANNOC_DEBUG_EFFECT_RESET", scenario.reset);
  logging::testing::LogCapture log("app_lib");

  ASSERT_EQ(run_setup(context_), (std::expected<void, std::string>()));

  expect_same_files(files_in(config()), scenario.after);
  std::vector<RecordingAnalytics::Event> usage;
  std::string err;
  for (const auto& info : scenario.usage) {
    usage.push_back({"rename_competitive", {{"info", info}}});
    // Each usage event's reason is also written to standard error, one line each.
    err += info + "\n";
  }
  EXPECT_EQ(analytics_->events(), usage);
  EXPECT_EQ(err_.str(), err);
  EXPECT_FALSE(fs::exists(telemetry_folder())) << "made only in a development run";
  // The reset is logged only when the variable is exactly "1".
  EXPECT_EQ(log.count("Reseting default profiles due to: BRANNOC_DEBUG_EFFECT_RESET"),
            scenario.reset && std::string_view(scenario.reset) == "1" ? 1u : 0u);

  // What a successful set-up leaves behind.
  EXPECT_TRUE(app_state().setup);
  // The seat found is the fixture's 8-channel device.
  EXPECT_EQ(registry().state<app::SeatSlot>()->get(),
            (effects::Seat{effects::SeatKind::EightChannelSeat, kSeatDeviceName}));
  EXPECT_EQ(registry().state<app::SampleRateSlot>()->get(), app::SampleRate{48000});
  EXPECT_TRUE(registry().state<app::ReplayControllerSlot>()->has_value());
  const auto provider = registry().state<app::TelemetryProviderSlot>()->get();
  ASSERT_TRUE(provider && *provider);
  // The provider in the slot is the same object that is registered as the TelemetryProvider state.
  EXPECT_EQ(registry().state<telemetry::TelemetryProvider>(), *provider);
  EXPECT_TRUE(registry().state<app::EffectManagerSlot>()->with(
      [](auto& manager) { return manager && (*manager)->playing(); }));
  const auto recorder = registry().state<app::RecorderStateSlot>();
  ASSERT_TRUE(recorder);
  recorder->with([&](auto& state) {
    ASSERT_TRUE(state);
    // The recorder is not recording yet, and it takes its messages from the same provider.
    EXPECT_FALSE(state->stop_sender);
    EXPECT_EQ(state->recordings_folder, telemetry_folder());
    EXPECT_EQ(state->broadcast, *provider);
  });
  EXPECT_TRUE(registry().state<telemetry::ReplayController>());
  EXPECT_EQ(*registry().state<app::SampleRate>(), app::SampleRate{48000});
  EXPECT_EQ(registry().state<effects::Seat>()->kind, effects::SeatKind::EightChannelSeat);
  // The board is configured within run_setup, not afterwards.
  EXPECT_EQ(hid_->writes().size(), 20u) << "the board is configured in the attempt";
  EXPECT_TRUE(events().events().empty()) << "run_setup itself emits nothing";
}

INSTANTIATE_TEST_SUITE_P(Starts, RunSetupScenarios, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) {
                           std::string name;
                           // Characters other than letters and digits become underscores, since
                           // test names allow only those and underscores.
                           for (char c : info.param.name) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace setup::testing
