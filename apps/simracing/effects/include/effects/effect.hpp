#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "effects/deferred_work.hpp"
#include "effects/oscillator.hpp"
#include "effects/preset.hpp"
#include "effects/zones.hpp"
#include "telemetry/car_state.hpp"

namespace effects {

// The gains an effect's zones are scaled by: the master gain of the zone's group times the
// effect's relative gain.
struct EffectGains {
  float seat = 0.0F;
  float backrest = 0.0F;
  bool operator==(const EffectGains&) const = default;
};

// One vibration effect: a sine oscillator whose amplitude and frequency follow the telemetry.
// `update` and `reset` run on the effects thread, `sample` on the audio thread; the effect
// list's lock keeps them apart. Nothing here may block or allocate while that lock is held: what
// an update wants logged or done later goes into the DeferredWork it is given.
class Effect {
 public:
  virtual ~Effect() = default;

  virtual std::string_view name() const = 0;
  virtual std::span<const ZoneAmplitude> zones() const = 0;
  virtual EffectGains gains() const = 0;
  // Sets the oscillator's target amplitude and frequency from one car state. Records at most one
  // log line and one delayed action in `deferred`.
  virtual void update(const telemetry::CarState& state, DeferredWork& deferred) = 0;
  virtual void reset() = 0;
  virtual float relative_gain() const = 0;
  // Kind-specific parameters as presets store them; absent for most kinds.
  virtual std::optional<Customizations> customizations() const = 0;
  // The next oscillator sample; advances the oscillator one frame. Never allocates.
  virtual float sample() = 0;
  virtual OscillatorState oscillator_state() const = 0;
};

using EffectList = std::vector<std::unique_ptr<Effect>>;

// The parts every kind shares: the zone list and the three gains.
class EffectBase : public Effect {
 public:
  std::span<const ZoneAmplitude> zones() const override { return zones_; }
  EffectGains gains() const override {
    return {seat_gain_ * relative_gain_, backrest_gain_ * relative_gain_};
  }
  float relative_gain() const override { return relative_gain_; }
  std::optional<Customizations> customizations() const override { return std::nullopt; }

 protected:
  EffectBase(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain)
      : zones_(std::move(zones)),
        seat_gain_(seat_gain),
        backrest_gain_(backrest_gain),
        relative_gain_(relative_gain) {}

 private:
  ZoneList zones_;
  float seat_gain_;
  float backrest_gain_;
  float relative_gain_;
};

}  // namespace effects
