/*
 * Tests the mixing helpers. spread_sample multiplies one effect's sample by each zone's amplitude
 * and by the seat or backrest gain, then writes the result to the channel that the seat kind maps
 * the zone to. effect_channel_outputs fills one such block per effect, and mix_frame sums all
 * effects into one frame. FixedEffect returns a constant and counts its calls, so the tests can
 * check that each effect is sampled exactly once. Within one effect a later zone replaces an
 * earlier one on the same channel, values from different effects add, and channels past the buffer
 * end are skipped.
 */
#include "effects/mix.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "shared_names.hpp"

namespace effects {
namespace {

// An effect that always yields the same sample and counts how often it was asked.
class FixedEffect final : public EffectBase {
 public:
  FixedEffect(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
              float sample)
      : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain), sample_(sample) {}

  std::string_view name() const override { return "fixed"; }
  void update(const telemetry::CarState&, DeferredWork&) override {}
  void reset() override {}
  float sample() override {
    ++samples_taken;
    return sample_;
  }
  OscillatorState oscillator_state() const override { return {}; }

  // Public so a test can read it through a downcast of the EffectBase pointer after mixing.
  int samples_taken = 0;

 private:
  float sample_;
};

using Channels = std::vector<float>;

// The buffer starts at 99 so a test can see which channels spread_sample rewrote. The "no zones"
// row comes back all zero, so every channel is cleared before any zone is written.
Channels spread(const ZoneList& zones, EffectGains gains, SeatKind kind, float sample) {
  Channels out(channel_count(kind), 99.0F);
  spread_sample(zones, gains, kind, sample, out);
  return out;
}

TEST(SpreadSample, EachZoneOnItsChannelWithTheLaterEntryWinningAChannel) {
  struct Row {
    const char* what;
    ZoneList zones;
    EffectGains gains;
    SeatKind kind;
    float sample;
    Channels expected;
  };
  // Worked example for the first row: 0.5 × 0.4 = 0.2 on channel 0 and 0.5 × 0.6 = 0.3 on channel
  // 1. On the 4-channel seat both front zones map to channel 3, so only the later 0.3 stays. The
  // seat-gain row gives 0.25 × 2 = 0.5, while the backrest rows stay at 0.25 because the seat gain
  // of 2 is not applied to backrest zones.
  const Row rows[] = {
      {"front pair, 8 channels",
       {{SFL, 0.4F}, {SFR, 0.6F}},
       {1, 1},
       SeatKind::EightChannelSeat,
       0.5F,
       {0.2F, 0.3F, 0, 0, 0, 0, 0, 0}},
      {"front pair, 4 channels: later zone only",
       {{SFL, 0.4F}, {SFR, 0.6F}},
       {1, 1},
       SeatKind::FourChannelSeat,
       0.5F,
       {0, 0, 0, 0.3F}},
      {"front pair swapped, 4 channels",
       {{SFR, 0.6F}, {SFL, 0.4F}},
       {1, 1},
       SeatKind::FourChannelSeat,
       0.5F,
       {0, 0, 0, 0.2F}},
      {"front pair, debug device",
       {{SFL, 0.4F}, {SFR, 0.6F}},
       {1, 1},
       SeatKind::HeadPhones,
       0.5F,
       {0.3F, 0}},
      // Backrest gain 0.5 × relative gain 2 = 1.0 (seat gain 1 × 2 = 2 must not apply).
      {"backrest gain, 8 channels",
       {{BML, 1.0F}},
       {2.0F, 1.0F},
       SeatKind::EightChannelSeat,
       0.25F,
       {0, 0, 0, 0, 0, 0, 0.25F, 0}},
      {"backrest gain, 4 channels",
       {{BML, 1.0F}},
       {2.0F, 1.0F},
       SeatKind::FourChannelSeat,
       0.25F,
       {0.25F, 0, 0, 0}},
      {"backrest gain, debug device",
       {{BML, 1.0F}},
       {2.0F, 1.0F},
       SeatKind::HeadPhones,
       0.25F,
       {0, 0.25F}},
      {"seat gain for seat zones",
       {{SML, 1.0F}},
       {2.0F, 1.0F},
       SeatKind::EightChannelSeat,
       0.25F,
       {0, 0, 0, 0, 0.5F, 0, 0, 0}},
      {"zone listed twice: later entry",
       {{SFL, 1.0F}, {SFL, 0.1F}},
       {1, 1},
       SeatKind::EightChannelSeat,
       1.0F,
       {0.1F, 0, 0, 0, 0, 0, 0, 0}},
      {"no zones", {}, {1, 1}, SeatKind::EightChannelSeat, 1.0F, Channels(8, 0.0F)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Channels got = spread(row.zones, row.gains, row.kind, row.sample);
    // Expected sizes are 8, 4 and 2 channels for the eight-channel seat, the four-channel seat and
    // HeadPhones, and spread sizes its buffer with channel_count.
    ASSERT_EQ(got.size(), row.expected.size());
    for (std::size_t c = 0; c < got.size(); ++c) EXPECT_FLOAT_EQ(got[c], row.expected[c]) << c;
  }
}

// guarded has six cells and the subspan covers cells 2 and 3. The -7 in the outer four cells shows
// any write past the span. Every zone has amplitude 1 at sample 0.5, yet only channels 0 and 1 may
// receive 0.5.
TEST(SpreadSample, ChannelsBeyondTheBufferAreSkipped) {
  // A two-channel buffer on an 8-channel map: only channels 0 and 1 exist.
  std::array<float, 6> guarded{};
  guarded.fill(-7.0F);
  const ZoneList every_zone{{SFL, 1},
                            {SFR, 1},
                            {SeatZone::BackrestBottomLeft, 1},
                            {SeatZone::BackrestBottomRight, 1},
                            {BML, 1},
                            {SeatZone::BackrestMiddleRight, 1},
                            {SML, 1},
                            {SeatZone::SeatMiddleRight, 1}};
  spread_sample(every_zone, {1, 1}, SeatKind::EightChannelSeat, 0.5F,
                std::span(guarded).subspan(2, 2));
  EXPECT_EQ(guarded, (std::array<float, 6>{-7, -7, 0.5F, 0.5F, -7, -7}));
}

// With stride 2 on HeadPhones each effect owns one two-channel block. Effect 0 puts 0.5 on channel
// 0 of block 0. Effect 1 has no zones and leaves block 1 at zero. Effect 2 puts -0.25 on channel 1
// of block 2.
TEST(EffectChannelOutputs, OneBufferPerEffectInListOrderAndOneSampleEach) {
  EffectList effects;
  effects.push_back(std::make_unique<FixedEffect>(ZoneList{{SFL, 1.0F}}, 1, 1, 1, 0.5F));
  effects.push_back(std::make_unique<FixedEffect>(ZoneList{}, 1, 1, 1, 0.5F));
  effects.push_back(std::make_unique<FixedEffect>(ZoneList{{BML, 1.0F}}, 1, 1, 1, -0.25F));

  Channels outputs(3 * 2, 99.0F);
  effect_channel_outputs(effects, 2, SeatKind::HeadPhones, outputs);
  EXPECT_EQ(outputs, (Channels{0.5F, 0, 0, 0, 0, -0.25F}));
  for (const auto& effect : effects) {
    EXPECT_EQ(static_cast<const FixedEffect&>(*effect).samples_taken, 1);
  }

  // An empty effect list with an empty buffer must neither write nor fail.
  const EffectList none;
  Channels empty;
  effect_channel_outputs(none, 8, SeatKind::EightChannelSeat, empty);
  EXPECT_TRUE(empty.empty());
}

TEST(MixFrame, ReplacesWithinAnEffectAndAddsAcrossEffects) {
  EffectList effects;
  // On the 4-channel seat both front zones share channel 3: 0.6 × 0.5 replaces 0.4 × 0.5.
  effects.push_back(
      std::make_unique<FixedEffect>(ZoneList{{SFL, 0.4F}, {SFR, 0.6F}}, 1, 1, 1, 0.5F));
  // A second effect on the same channel adds: 0.3 + 1.0 × 0.25.
  effects.push_back(std::make_unique<FixedEffect>(ZoneList{{SFR, 1.0F}}, 1, 1, 1, 0.25F));
  // Middle zones of seat and backrest share channel 0; gains 2 (seat) and 0.5 (backrest).
  effects.push_back(
      std::make_unique<FixedEffect>(ZoneList{{SML, 1.0F}, {BML, 1.0F}}, 2, 0.5F, 1, 1.0F));

  Channels mix(4, 0.0F);
  mix_frame(effects, SeatKind::FourChannelSeat, mix);
  // Channel 0 is 0.5, not 2.0 or 2.5. In the third effect the backrest entry comes after the seat
  // entry and replaces its 2 × 1.0.
  EXPECT_FLOAT_EQ(mix[0], 0.5F);
  EXPECT_FLOAT_EQ(mix[1], 0.0F);
  EXPECT_FLOAT_EQ(mix[2], 0.0F);
  // Channel 3 is 0.6 × 0.5 = 0.3 from the first effect plus 1.0 × 0.25 from the second.
  EXPECT_FLOAT_EQ(mix[3], 0.55F);
  for (const auto& effect : effects) {
    EXPECT_EQ(static_cast<const FixedEffect&>(*effect).samples_taken, 1);
  }
}

// The five-cell array exposes overruns. mix covers cells 1 to 3, which are channels 0 to 2. The
// second effect's BackrestBottomRight zone falls outside the span, while its SFR zone gives 0.5 ×
// 1.0 on channel 1, which is cell 2.
TEST(MixFrame, SamplesEveryEffectEvenWhenItReachesNoChannelAndNeverOverruns) {
  EffectList effects;
  effects.push_back(std::make_unique<FixedEffect>(ZoneList{}, 1, 1, 1, 1.0F));
  effects.push_back(std::make_unique<FixedEffect>(
      ZoneList{{SeatZone::BackrestBottomRight, 1.0F}, {SFR, 0.5F}}, 1, 1, 1, 1.0F));

  std::array<float, 5> guarded{};
  guarded.fill(-7.0F);
  const std::span mix = std::span(guarded).subspan(1, 3);
  std::ranges::fill(mix, 0.0F);
  mix_frame(effects, SeatKind::EightChannelSeat, mix);  // channel 3 does not exist here
  EXPECT_EQ(guarded, (std::array<float, 5>{-7, 0, 0.5F, 0, -7}));
  for (const auto& effect : effects) {
    EXPECT_EQ(static_cast<const FixedEffect&>(*effect).samples_taken, 1);
  }
}

}  // namespace
}  // namespace effects
