#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "effects/deferred_work.hpp"
#include "effects/effect.hpp"

namespace effects {

struct GearShiftParams {
  std::uint64_t upshift_ms = 120;
  std::uint64_t downshift_ms = 200;
  float frequency = 38.0F;
  bool operator==(const GearShiftParams&) const = default;
};

// A short pulse at every gear change, stronger in low gears. The pulse is ended by a release that
// the update records in its DeferredWork, to run upshift_ms or downshift_ms later on whichever
// scheduler the updating thread flushes it to.
class GearShift final : public EffectBase {
 public:
  // The oscillator starts at 38 Hz whatever the parameters; it moves to the parameters'
  // frequency at the first gear change.
  GearShift(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
            std::uint32_t sample_rate, std::optional<GearShiftParams> params);

  std::string_view name() const override { return "gearShift"; }
  // A gear change logs "Gear shift detected: <gear>" and schedules the pulse's release, both
  // through `deferred`.
  void update(const telemetry::CarState& state, DeferredWork& deferred) override;
  void reset() override;
  float sample() override;
  OscillatorState oscillator_state() const override;

  const GearShiftParams& params() const { return params_; }

 private:
  // Shared with the scheduled releases, which may outlive the effect; running it is the release.
  struct LockedOscillator final : DelayedAction {
    explicit LockedOscillator(std::uint32_t sample_rate) : oscillator(38.0F, 0.0F, sample_rate) {}
    void run() override;
    mutable std::mutex mutex;
    SineOscillator oscillator;
  };

  std::shared_ptr<LockedOscillator> shared_;
  GearShiftParams params_;
  std::int32_t last_gear_ = 0;
};

// Builds a gear shift with the default parameters when none are given.
std::unique_ptr<GearShift> new_gear_shift(ZoneList zones, float seat_gain, float backrest_gain,
                                          float relative_gain, std::uint32_t sample_rate,
                                          std::optional<GearShiftParams> params);

}  // namespace effects
