#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics.hpp"
#include "board/hid_transport.hpp"
#include "platform/audio_host.hpp"
#include "shell/app_handle.hpp"
#include "telemetry/source.hpp"

namespace setup {

using PathResult = std::expected<std::filesystem::path, std::string>;

// Where the data folders are: the config folder, its settings.json and the recordings folder.
struct DataFolders {
  std::function<PathResult()> config;
  std::function<PathResult()> settings;
  std::function<PathResult()> telemetry;

  // The folders named after the product in the user's Documents folder.
  static DataFolders of_product();
};

struct SetupTiming {
  // Pause between two set-up attempts.
  std::chrono::milliseconds retry_pause{500};
  // The connection service's first look comes after this, then one every period.
  std::chrono::milliseconds connection_period{2000};
  // How often the car-state emitter looks for the telemetry provider before it is there.
  std::chrono::milliseconds provider_poll{1000};
  // The car-state emitter's tick, and the least time between two emissions.
  std::chrono::milliseconds car_state_tick{16};
};

// Everything the set-up task, the connection service and the car-state emitter use of the
// running program. The shared values are found in the app handle's registry under the types of
// app/shared_states.hpp; the seven slots made at start must be registered before set-up runs.
struct SetupContext {
  // The running program: shared values, events to the page, restart. Outlives the tasks.
  shell::AppHandle* app = nullptr;
  std::shared_ptr<analytics::Analytics> analytics;
  // The audio host the seat is searched on; asked once per attempt.
  std::function<std::expected<std::shared_ptr<platform::AudioHost>, std::string>()> audio_host;
  std::shared_ptr<board::HidTransport> hid;
  // The live telemetry sources, made anew for each attempt's provider (the replay comes last).
  std::function<std::vector<std::unique_ptr<telemetry::TelemetrySource>>()> live_sources;
  DataFolders folders;
  // A development run also makes the recordings folder at set-up.
  bool development_run = false;
  // Where the set-up's own diagnostics are printed.
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
  SetupTiming timing;
};

// The program's own: the app handle's registry and events, the usage events registered there,
// the system's audio host and HID library, the live sources, the folders in Documents, standard
// output and error.
SetupContext program_context(shell::AppHandle& app, bool development_run);

}  // namespace setup
