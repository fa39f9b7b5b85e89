#include "effects/mix.hpp"

#include <algorithm>
#include <array>
#include <cassert>

namespace effects {
namespace {

// Every channel map stays below this, whatever the seat kind.
constexpr std::size_t mapped_channels = 8;

float zone_value(const ZoneAmplitude& entry, EffectGains gains, float sample) {
  const float group_gain = is_backrest(entry.zone) ? gains.backrest : gains.seat;
  return (group_gain * entry.amplitude) * sample;
}

}  // namespace

void spread_sample(std::span<const ZoneAmplitude> zones, EffectGains gains, SeatKind kind,
                   float sample, std::span<float> channels) {
  std::ranges::fill(channels, 0.0F);
  for (const ZoneAmplitude& entry : zones) {
    const std::uint16_t channel = zone_channel(kind, entry.zone);
    if (channel >= channels.size()) continue;
    channels[channel] = zone_value(entry, gains, sample);
  }
}

void effect_channel_outputs(std::span<const std::unique_ptr<Effect>> effects,
                            std::uint16_t channel_count, SeatKind kind, std::span<float> outputs) {
  assert(outputs.size() == effects.size() * channel_count);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    Effect& effect = *effects[i];
    const float sample = effect.sample();
    const std::size_t offset = i * channel_count;
    if (offset + channel_count > outputs.size()) continue;  // a too-small buffer: never overrun
    spread_sample(effect.zones(), effect.gains(), kind, sample,
                  outputs.subspan(offset, channel_count));
  }
}

void mix_frame(std::span<const std::unique_ptr<Effect>> effects, SeatKind kind,
               std::span<float> mix) {
  // The sum runs in a local frame of all mapped channels; channels the map names beyond the end
  // of `mix` are computed there but never copied out.
  std::array<float, mapped_channels> sum{};
  for (const std::unique_ptr<Effect>& effect : effects) {
    const float sample = effect->sample();
    const EffectGains gains = effect->gains();
    std::array<float, mapped_channels> buffer{};
    for (const ZoneAmplitude& entry : effect->zones()) {
      buffer[zone_channel(kind, entry.zone)] = zone_value(entry, gains, sample);
    }
    for (std::size_t channel = 0; channel < mapped_channels; ++channel) {
      sum[channel] += buffer[channel];
    }
  }
  const std::size_t used = std::min(mix.size(), mapped_channels);
  for (std::size_t channel = 0; channel < used; ++channel) mix[channel] += sum[channel];
}

}  // namespace effects
