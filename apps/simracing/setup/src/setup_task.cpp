/*
 * Runs set-up on a background thread, retrying run_setup after each failure until it succeeds or a
 * stop is requested. It then sends the page the app state once and becomes the chair connection
 * poll. setup_hook starts that thread and the car state emitter, and BackgroundTasks holds both.
 */
#include "setup/setup_task.hpp"

#include <exception>

#include "app/shared_states.hpp"
#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"
#include "default_files.hpp"
#include "emit_event.hpp"
#include "logging/targets.hpp"
#include "setup/car_state_emitter.hpp"
#include "setup/connection_service.hpp"

namespace setup {

void setup_task(const SetupContext& context, std::stop_token stop) {
  logging::Target& log = logging::targets::app_lib;
  // Once a start, before any save of this run.
  remove_stale_temporary_files(context.folders);
  while (true) {
    auto done = run_setup(context);
    if (done) break;
    log->error("Setup failed: {}", done.error());
    // A stop during the pause ends the task without emitting anything.
    if (!concurrency::wait_unless_stopped(stop, context.timing.retry_pause)) return;
  }
  // A stop that arrives while a successful run_setup is under way skips the emission and the poll.
  if (stop.stop_requested()) return;

  const auto state =
      context.app->state().state<app::AppStateSlot>()->get().value_or(app::AppState{});
  try {
    emit_event(context.app->events(), "app_state", nlohmann::json::parse(app::to_json(state)));
  } catch (const std::exception& error) {
    log->debug("app_state not emitted: {}", error.what());
  }
  chair_connection_service(*context.hid, context.app->events(), context.timing.connection_period,
                           stop);
}

BackgroundTasks::BackgroundTasks(std::jthread setup, std::jthread car_state_emitter)
    : setup_(std::move(setup)), car_state_emitter_(std::move(car_state_emitter)) {}

BackgroundTasks::~BackgroundTasks() {
  // Both stops are requested before either jthread member joins in its destructor, so the threads
  // wind down together rather than one after the other.
  setup_.request_stop();
  car_state_emitter_.request_stop();
}

BackgroundTasks setup_hook(std::shared_ptr<const SetupContext> context) {
  logging::Target& log = logging::targets::app_lib;
  log->debug("App Start");
  std::jthread setup = concurrency::start_thread(
      "setup", [context](std::stop_token stop) { setup_task(*context, std::move(stop)); });
  log->debug("CONTINUE");
  std::jthread emitter = concurrency::start_thread("emitter", [context](std::stop_token stop) {
    car_state_emitter(context->app->state(), context->app->events(), context->timing.provider_poll,
                      context->timing.car_state_tick, std::move(stop));
  });
  log->debug("READY");
  return BackgroundTasks(std::move(setup), std::move(emitter));
}

}  // namespace setup
