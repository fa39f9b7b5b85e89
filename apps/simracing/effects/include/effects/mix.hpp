#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "effects/effect.hpp"
#include "effects/seat.hpp"

namespace effects {

// Spreads one sample of an effect over a channel buffer: the buffer is zeroed, then each zone
// entry, in list order, writes (group gain × amplitude) × sample to its channel on a seat of
// `kind`. A later entry on the same channel replaces an earlier one. An entry whose channel is
// not below channels.size() is skipped.
void spread_sample(std::span<const ZoneAmplitude> zones, EffectGains gains, SeatKind kind,
                   float sample, std::span<float> channels);

// Takes one sample of every effect, in list order, and spreads it into that effect's own buffer:
// outputs holds one buffer of `channel_count` values per effect, back to back, so its size must
// be effects.size() × channel_count.
void effect_channel_outputs(std::span<const std::unique_ptr<Effect>> effects,
                            std::uint16_t channel_count, SeatKind kind, std::span<float> outputs);

// One output frame: takes one sample of every effect, spreads each over the seat's channels and
// adds the effects together into `mix` (the caller zeroes it; its size is the channel count).
// No clamping here. Allocation-free.
void mix_frame(std::span<const std::unique_ptr<Effect>> effects, SeatKind kind,
               std::span<float> mix);

}  // namespace effects
