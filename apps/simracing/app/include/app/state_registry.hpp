#pragma once

#include "shell/state_registry.hpp"

namespace app {

// The program's shared values, registered once each under their type and looked up by it (the
// registry itself lives with the shell, whose app handle hands it out).
//
// Slots (a value behind its own mutex, concurrency::Slot) are made at start, empty but for
// AppState: AppState, ReplayController, TelemetryProvider, SampleRate, EffectManager, Seat and
// Game. A successful set-up adds the recorder state (a slot) and plain, read-only copies of the
// replay controller, the provider, the sample rate and the seat.
//
// Lock order. Whoever holds more than one of these locks takes them in this order:
//   AppState, Seat, SampleRate, ReplayController, TelemetryProvider, EffectManager;
// the Game slot comes before the effect list inside the effect manager, and the recorder state
// after AppState. A set-up attempt holds AppState for its whole run and every other slot from
// the moment it fills it until the attempt ends.
using shell::SharedSlot;
using shell::StateRegistry;

}  // namespace app
