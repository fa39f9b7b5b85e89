#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/app_state.hpp"
#include "concurrency/slot.hpp"
#include "effects/effect_manager.hpp"
#include "effects/seat.hpp"
#include "telemetry/car_state.hpp"
#include "telemetry/provider.hpp"
#include "telemetry/recorder.hpp"
#include "telemetry/replay.hpp"

namespace app {

// The types under which the program's shared values are registered in the StateRegistry; whoever
// registers or looks one up uses these names, so that both sides agree on the type.
//
// The seven slots made at start, empty but for AppState, in registration order:
using AppStateSlot = concurrency::Slot<AppState>;
using ReplayControllerSlot = concurrency::Slot<telemetry::ReplayController>;
// The provider is shared with its plain registered copy (below).
using TelemetryProviderSlot = concurrency::Slot<std::shared_ptr<telemetry::TelemetryProvider>>;
using SampleRateSlot = concurrency::Slot<SampleRate>;
// The manager is used only under its slot's lock.
using EffectManagerSlot = concurrency::Slot<std::unique_ptr<effects::EffectManager>>;
using SeatSlot = concurrency::Slot<effects::Seat>;
using GameSlot = concurrency::Slot<telemetry::Game>;

// The recording commands' control record, registered by a successful set-up behind its own
// mutex (RecorderStateSlot, always holding a value).
struct RecorderState {
  // The stop sender of the running recorder thread; empty until the first recording starts.
  std::optional<telemetry::RecorderStopChannel::Sender> stop_sender;
  // Where recordings are written (telemetry_path).
  std::filesystem::path recordings_folder;
  // Each recording subscribes its own receiver of the telemetry broadcast here.
  std::shared_ptr<telemetry::TelemetryProvider> broadcast;
};
using RecorderStateSlot = concurrency::Slot<RecorderState>;

// After the recorder state, a successful set-up registers plain, read-only values, in this order:
// telemetry::ReplayController, telemetry::TelemetryProvider (the provider of the slot above),
// SampleRate and effects::Seat.

}  // namespace app
