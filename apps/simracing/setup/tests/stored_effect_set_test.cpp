// The effect list that set-up leaves playing: the one the stored settings name, as a pick on the
// page would build it, or the default set with the reason in the log when they name nothing that
// can be built.
#include "concurrency/testing/eventually.hpp"
#include "effects/default_effect_sets.hpp"
#include "effects/preset_json.hpp"
#include "json/quoted.hpp"
#include "logging/testing/log_capture.hpp"
#include "setup/setup_task.hpp"
#include "setup_fixture.hpp"
#include "telemetry/builtin_recordings.hpp"

namespace setup::testing {
namespace {

using telemetry::Game;

// Effects are compared by name and gains only.
struct EffectSummary {
  std::string name;
  effects::EffectGains gains;
  bool operator==(const EffectSummary&) const = default;
};

// Copies each effect's name and gains so lists can be compared with ==.
std::vector<EffectSummary> summary(const effects::EffectList& list) {
  std::vector<EffectSummary> out;
  for (const auto& effect : list) out.push_back({std::string(effect->name()), effect->gains()});
  return out;
}

// The Assetto Corsa built-in set of the given kind at 48000 Hz, with seat and backrest gains.
std::vector<EffectSummary> ac_builtin_set(const effects::EffectSetKind& kind, float seat,
                                          float backrest) {
  return summary(effects::default_effect_set(Game::AssettoCorsa, kind, 48000, seat, backrest));
}

// Stored gains are percentages turned into fractions: 77 becomes 0.77F.
std::string settings_json(const std::string& name, int seat, int backrest) {
  std::string text;
  effects::serialize_user_settings(text, {name, {seat / 100.0F, backrest / 100.0F}});
  return text;
}

// Wraps an effect-set JSON array in a version-2 profile with fixed metadata.
std::string preset_json(const std::string& title, const std::string& effect_sets) {
  return R"({"profileName":")" + title +
         R"(","version":2,"author":"Me","game":"AC","tags":[],"isFavourite":false,)"
         R"("effectSets":)" +
         effect_sets + "}";
}

// An unterminated object, so parsing fails.
const std::string kTextThatIsNoPreset = "{not a preset";
// Cut off after the first key, so the settings do not parse.
const std::string kNotSettings = "{\"effectSetName\":";

// One start scenario: the settings text, the list expected to play, and the single expected
// warning.
struct StoredCase {
  std::string what;
  std::string settings;  // settings.json as set-up finds it
  std::vector<EffectSummary> playing;
  std::string warning;  // the reason logged for keeping the default set; empty when applied
};

class StoredEffectSet : public SetupFixture {
 protected:
  // Besides settings.json, it writes three presets. Quiet has no effects, Night has one abs effect
  // at relativeGain 0.5, and Broken does not parse.
  void write_config(const std::string& settings_text) {
    fs::create_directories(config());
    write_file(config() / "settings.json", settings_text);
    write_file(config() / "Quiet.json", preset_json("Quiet", "[]"));
    write_file(config() / "Night.json",
               preset_json("Night", R"([{"effectName":"abs","activeZones":[{"zoneName":)"
                                    R"("seatFrontLeft","amplitude":0.5}],"relativeGain":0.5}])"));
    write_file(config() / "Broken.json", kTextThatIsNoPreset);
  }

  // Reads the playing list under its handle's mutex, since the effects thread shares it.
  std::vector<EffectSummary> playing() const {
    return registry().state<app::EffectManagerSlot>()->with([](auto& manager) {
      const auto& handle = (*manager)->effects();
      std::lock_guard lock(handle->mutex);
      return summary(handle->effects);
    });
  }

  std::vector<StoredCase> cases() const {
    // The fallback is the immersive set at 0.8 and 0.8, the same as a first start's settings.
    const auto defaults = ac_builtin_set(effects::Immersive{}, 0.8F, 0.8F);
    const std::string keeping = "Keeping the default effect set: ";
    const auto cannot_apply = [&](const std::string& name, const std::string& reason) {
      return keeping + "the stored set \"" + name + "\" cannot be applied: " + reason;
    };
    // 10000 bytes, far over the 100-byte limit on names.
    const std::string long_name(10000, 'x');
    // Night at 100/77 plays abs at 1.0 × 0.5 = 0.5 and 0.77 × 0.5 = 0.385. The long name is logged
    // as its first 200 bytes plus "... (10000 bytes)", and the reason quotes 100 bytes. The
    // newline appears escaped, so no forged line is written.
    return {
        {"a custom preset without effects", settings_json("Quiet", 100, 77), {}, ""},
        {"a custom preset, at the stored gains",
         settings_json("Night", 100, 77),
         {{"abs", {1.0F * 0.5F, 0.77F * 0.5F}}},
         ""},
        {"the built-in competitive set, at the stored gains",
         settings_json("INTERNAL:COMPETITIVE", 50, 100),
         ac_builtin_set(effects::Competitive{}, 0.5F, 1.0F), ""},
        {"the first start's settings", settings_json("INTERNAL:IMMERSIVE", 80, 80), defaults, ""},
        {"no such preset", settings_json("Gone", 100, 77), defaults,
         cannot_apply("Gone", "Unable to read content of " + (config() / "Gone.json").string())},
        {"a preset that does not read", settings_json("Broken", 100, 77), defaults,
         cannot_apply("Broken", "Invalid Json: " +
                                    json::error_excerpt(
                                        effects::parse_profile_v2(kTextThatIsNoPreset).error()))},
        {"an empty name", settings_json("", 100, 77), defaults,
         cannot_apply("", "Invalid name: the name is empty")},
        {"a name that leaves the folder", settings_json("../config/Quiet", 100, 77), defaults,
         cannot_apply("../config/Quiet",
                      R"(Invalid name \"../config/Quiet\": it contains a path separator)")},
        {"a name that would add a log line", settings_json("Quiet\n[forged]", 100, 77), defaults,
         cannot_apply(R"(Quiet\n[forged])",
                      R"(Invalid name \"Quiet\n[forged]\": it contains a control character)")},
        {"a name too long for a file", settings_json(long_name, 100, 77), defaults,
         cannot_apply(std::string(200, 'x') + "... (10000 bytes)",
                      R"(Invalid name \")" + std::string(100, 'x') +
                          R"(\": it is longer than 100 bytes of UTF-8 text)")},
        {"settings that do not read", kNotSettings, defaults,
         keeping + (config() / "settings.json").string() + ": " +
             json::display(effects::parse_user_settings(kNotSettings).error())},
    };
  }
};

TEST_F(StoredEffectSet, SetupPlaysTheStoredSetFromTheStartOrKeepsTheDefaultAndSaysWhy) {
  for (const StoredCase& c : cases()) {
    SCOPED_TRACE(c.what);
    // Resets the fixture so that each case runs as a fresh start.
    TearDownForAnotherStart();
    write_config(c.settings);
    // Stream count before set-up, so exactly one new stream can be required.
    const auto streams_before = host_->streams().size();
    logging::testing::LogCapture log("app_lib");

    // Set-up succeeds even when the stored set cannot apply; the default set plays instead.
    ASSERT_EQ(run_setup(context_), (std::expected<void, std::string>()));

    EXPECT_TRUE(app_state().setup);
    EXPECT_EQ(playing(), c.playing);
    ASSERT_EQ(host_->streams().size(), streams_before + 1) << "one stream, never restarted";
    EXPECT_TRUE(host_->streams().back()->playing());
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) {
      // No line may contain a newline, which covers the forged-name case.
      EXPECT_FALSE(line.text.contains('\n')) << line.text;
      if (line.level == spdlog::level::warn) warnings.push_back(line.text);
    }
    // Applied cases log no warning; the others log exactly the one reason.
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

// A game's session start reloads a stored built-in set for that game, over whatever was played
// meanwhile (here, a list tuned on the page and not saved), and leaves a stored custom preset's
// list as set-up built it.
TEST_F(StoredEffectSet, ASessionStartReloadsOnlyAStoredBuiltInSet) {
  // The replay's game becomes the current game and triggers the session start.
  const auto recording = telemetry::find_builtin_recording("Engine.jsonl.gz");
  ASSERT_TRUE(recording);
  // One session scenario: the stored settings, whether the list was replaced before the session,
  // and the list expected to play after it.
  struct SessionCase {
    std::string settings;
    bool tuned_before_the_session;
    std::vector<EffectSummary> playing;
  };
  // The competitive set is expected for Assetto Corsa Competizione, the replay's game, rather than
  // the Assetto Corsa set that set-up built.
  for (const SessionCase& c : std::vector<SessionCase>{
           {settings_json("INTERNAL:COMPETITIVE", 50, 100), true,
            summary(effects::default_effect_set(Game::AssettoCorsaCompetizione,
                                                effects::Competitive{}, 48000, 0.5F, 1.0F))},
           {settings_json("Night", 100, 77), false, {{"abs", {1.0F * 0.5F, 0.77F * 0.5F}}}},
       }) {
    SCOPED_TRACE(c.settings);
    TearDownForAnotherStart();
    write_config(c.settings);
    ASSERT_EQ(run_setup(context_), (std::expected<void, std::string>()));
    // An empty list stands in for tuning, so a reload shows up as a change.
    if (c.tuned_before_the_session) {
      const effects::Seat seat = *registry().state<effects::Seat>();
      registry().state<app::EffectManagerSlot>()->with(
          [&](auto& manager) { ASSERT_TRUE((*manager)->replace_effects({}, seat).has_value()); });
    }

    ASSERT_TRUE(registry().state<telemetry::ReplayController>()->start_replay(
        {telemetry::EmbeddedFile{recording->file_name, recording->bytes}}));
    // The game is set in the same step as the reload, under the same lock.
    ASSERT_TRUE(concurrency::testing::eventually([&] {
      // Once the game has changed, the reload under the same lock has already happened, so the
      // list can be read at once.
      return registry().state<app::GameSlot>()->get() == Game::AssettoCorsaCompetizione;
    }));
    // For Night, the list set-up built is still playing.
    EXPECT_EQ(playing(), c.playing);
  }
}

}  // namespace
}  // namespace setup::testing
