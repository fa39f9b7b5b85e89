#pragma once

// Names that several effect tests share.

#include <cstdint>

#include "effects/deferred_work.hpp"
#include "effects/zones.hpp"

namespace effects {

// For the kinds whose updates record nothing for later.
inline DeferredWork unused_deferred;

// The sample rate the tests run the effects at.
inline constexpr std::uint32_t rate = 48000;

// The seat's zones by their initials.
inline constexpr auto SFL = SeatZone::SeatFrontLeft;
inline constexpr auto SFR = SeatZone::SeatFrontRight;
inline constexpr auto BBL = SeatZone::BackrestBottomLeft;
inline constexpr auto BBR = SeatZone::BackrestBottomRight;
inline constexpr auto BML = SeatZone::BackrestMiddleLeft;
inline constexpr auto BMR = SeatZone::BackrestMiddleRight;
inline constexpr auto SML = SeatZone::SeatMiddleLeft;
inline constexpr auto SMR = SeatZone::SeatMiddleRight;

}  // namespace effects
