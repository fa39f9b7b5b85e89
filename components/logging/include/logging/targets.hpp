#pragma once

// Every log target of the program, in one place. Code logs through these (for example
// `logging::targets::telemetry_provider->info(...)`); the names are what DREVANE_LOG filters on.

#include "logging/log.hpp"

namespace logging::targets {

// Telemetry intake.
inline constinit Target telemetry_provider{"telemetry::provider"};
inline constinit Target telemetry_recorder{"telemetry::recorder"};
inline constinit Target telemetry_ac_udp_client{"telemetry::ac_udp_client"};
inline constinit Target telemetry_source_acc{"telemetry::source::acc"};
inline constinit Target telemetry_source_ac{"telemetry::source::ac"};
inline constinit Target telemetry_source_ac_evo{"telemetry::source::ac_evo"};
inline constinit Target telemetry_source_iracing{"telemetry::source::iracing"};
inline constinit Target telemetry_source_f1_24{"telemetry::source::f1_24"};
inline constinit Target telemetry_source_replay{"telemetry::source::replay"};

// Readers of the simulators' own interfaces.
inline constinit Target gaugelet_f1_24{"gaugelet::f1_24"};
inline constinit Target gaugelet_f1_24_settings{"gaugelet::f1_24::settings"};
inline constinit Target gaugelet_f1_24_state{"gaugelet::f1_24::state"};
inline constinit Target gaugelet_iracing{"gaugelet::iracing"};

// The program's own library and its commands.
inline constinit Target app_lib{"app_lib"};
inline constinit Target app_lib_paths{"app_lib::paths"};
inline constinit Target app_lib_events{"app_lib::events"};
inline constinit Target app_lib_board{"app_lib::board"};
inline constinit Target app_lib_board_state{"app_lib::board_state"};
inline constinit Target app_lib_ui_commands{"app_lib::ui_commands"};
inline constinit Target app_lib_ui_commands_v2{"app_lib::ui_commands::v2"};
inline constinit Target app_lib_analytics{"app_lib::analytics"};

// Effects and audio output.
inline constinit Target effect_manager{"app_lib::effects::effect_manager"};
inline constinit Target gear_shift{"app_lib::effects::gear_shift"};
inline constinit Target road_feel_front_rear{"app_lib::effects::road_feel_front_rear"};
inline constinit Target wheel_slip{"app_lib::effects::wheel_slip"};
inline constinit Target customization{"app_lib::effects::customization"};
inline constinit Target default_effect_sets{"app_lib::effects::customization::default_effect_sets"};

// The window and its bridge to the page.
inline constinit Target shell_window{"shell::window"};
inline constinit Target shell_bridge{"shell::bridge"};
inline constinit Target shell_assets{"shell::assets"};
inline constinit Target shell_global_shortcut{"shell::global_shortcut"};
inline constinit Target shell_dialogs{"shell::dialogs"};
inline constinit Target shell_updater{"shell::updater"};

// What escapes a thread (logged at critical level before the panic reporter runs).
inline constinit Target panic{"panic"};

}  // namespace logging::targets
