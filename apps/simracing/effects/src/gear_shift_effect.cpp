/*
 * Pulses a sine oscillator on each gear change and releases it later on a timer. The oscillator
 * sits in a mutex-guarded shared object, so sample(), update() and the timer task's run() can all
 * reach it. The task holds its own shared pointer, so a release can fire after the effect is gone.
 * Neutral is stored as gear 0, so leaving it counts as a shift.
 */
#include "effects/gear_shift_effect.hpp"

#include <chrono>
#include <mutex>

#include "logging/targets.hpp"

namespace effects {

GearShift::GearShift(ZoneList zones, float seat_gain, float backrest_gain, float relative_gain,
                     std::uint32_t sample_rate, std::optional<GearShiftParams> params)
    : EffectBase(std::move(zones), seat_gain, backrest_gain, relative_gain),
      shared_(std::make_shared<LockedOscillator>(sample_rate)),
      params_(params.value_or(GearShiftParams{})) {}

// The timer task aims the oscillator at silence, which next_sample takes at its next sign change.
void GearShift::LockedOscillator::run() {
  std::lock_guard lock(mutex);
  oscillator.set_target_amplitude(0.0F);
}

void GearShift::update(const telemetry::CarState& state, DeferredWork& deferred) {
  if (!state.gear) return;
  const std::int32_t gear = *state.gear;
  if (gear == 0) {
    last_gear_ = 0;
    return;
  }
  if (gear == last_gear_) return;

  deferred.log(logging::targets::gear_shift, spdlog::level::info, "Gear shift detected: {}", gear);
  const std::int32_t previous = last_gear_;
  last_gear_ = gear;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->oscillator.set_frequency(params_.frequency);
  }
  {
    std::lock_guard lock(shared_->mutex);
    // Higher gears pulse softer: gear 3 aims at 0.7, and reverse gear -1 at 1.1.
    shared_->oscillator.set_target_amplitude(1.0F - 0.1F * static_cast<float>(gear));
  }
  // Going from 2 to 3, or from neutral to 1, uses the upshift delay; any move to a lower gear uses
  // the downshift delay.
  const std::uint64_t delay_ms = gear > previous ? params_.upshift_ms : params_.downshift_ms;
  deferred.run_after(std::chrono::milliseconds(delay_ms), shared_);
}

void GearShift::reset() {
  std::lock_guard lock(shared_->mutex);
  shared_->oscillator.set_target_amplitude(0.0F);
}

float GearShift::sample() {
  std::lock_guard lock(shared_->mutex);
  return shared_->oscillator.next_sample();
}

OscillatorState GearShift::oscillator_state() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->oscillator.state();
}

std::unique_ptr<GearShift> new_gear_shift(ZoneList zones, float seat_gain, float backrest_gain,
                                          float relative_gain, std::uint32_t sample_rate,
                                          std::optional<GearShiftParams> params) {
  return std::make_unique<GearShift>(std::move(zones), seat_gain, backrest_gain, relative_gain,
                                     sample_rate, params);
}

}  // namespace effects
