/*
 * Assembles the SetupContext that set-up runs with: the product's data folders, resolved each time
 * they are called, and the platform's audio host, HID transport and live telemetry sources.
 */
#include "app/paths.hpp"
#include "board/hid_transport.hpp"
#include "setup/setup_context.hpp"
#include "telemetry/live_sources.hpp"

namespace setup {

DataFolders DataFolders::of_product() {
  return {[] { return app::config_path(); }, [] { return app::settings_path(); },
          [] { return app::telemetry_path(); }};
}

SetupContext program_context(shell::AppHandle& app, bool development_run) {
  SetupContext context;
  context.app = &app;
  context.analytics = app.state().state<analytics::Analytics>();
  // An analytics state registered in the app is used; without one, LogAnalytics stands in, so the
  // context always holds an analytics object.
  if (!context.analytics) context.analytics = std::make_shared<analytics::LogAnalytics>();
  context.audio_host = [] { return platform::default_audio_host(); };
  context.hid = board::hidapi_transport();
  context.live_sources = [] { return telemetry::make_live_sources(); };
  context.folders = DataFolders::of_product();
  context.development_run = development_run;
  return context;
}

}  // namespace setup
