/*
 * Tests the set-up hook's background tasks and the chair connection service against the fixture's
 * fake devices. The hook is expected to do four things: retry set-up until a seat is present,
 * announce "app_state" once, keep reporting "is_connected", and forward replayed car states. At
 * start it also clears temporary files left by interrupted saves. Each hook test holds its
 * BackgroundTasks in a scope, and checks after that scope rely on the tasks having stopped and
 * joined. The connection service tests run it on a jthread, whose destructor requests stop and
 * joins.
 */
#include "setup/setup_task.hpp"

#include <thread>

#include "concurrency/testing/eventually.hpp"
#include "logging/testing/log_capture.hpp"
#include "setup/connection_service.hpp"
#include "setup_fixture.hpp"
#include "telemetry/builtin_recordings.hpp"

namespace setup::testing {
namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;

// Gives the hook tests their own suite name on the shared SetupFixture.
class SetupTask : public SetupFixture {};

// The hook's two tasks: set-up retried until the seat appears, "app_state" once, then the
// connection service; the emitter subscribes once the provider is there and sends what a replay
// plays.
TEST_F(SetupTask, RetriesUntilTheSeatAppearsThenAnnouncesServesAndStreams) {
  // Captures lines logged under "app_lib" so that failed attempts can be counted.
  logging::testing::LogCapture log("app_lib");
  // With no devices, every set-up attempt fails with NoDeviceFoundError.
  host_->set_devices({});
  // Short periods let the connection service and provider poll act well within the eventually()
  // wait windows.
  context_.timing.connection_period = 50ms;
  context_.timing.provider_poll = 20ms;
  const auto started = std::chrono::steady_clock::now();
  {
    BackgroundTasks tasks = setup_hook(std::make_shared<const SetupContext>(context_));
    const std::string no_seat =
        "Setup failed: NoDeviceFoundError: No matching device found for any seat";
    // Two failures prove a retry happened, and the pause between attempts means reaching the
    // second takes at least that long.
    ASSERT_TRUE(eventually([&] { return log.count(no_seat) >= 2; }));
    // The pause between attempts is 500 ms (a lower bound only).
    EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
    // While set-up keeps failing, the flag stays false and nothing is announced.
    EXPECT_FALSE(app_state().setup);
    EXPECT_TRUE(events().payloads_of("app_state").empty());

    // Plugging in the seat lets the next attempt succeed.
    host_->set_devices({seat_device()});
    // Two reports mean the connection service has run at least two periods since set-up succeeded.
    ASSERT_TRUE(eventually([&] { return events().payloads_of("is_connected").size() >= 2; }));
    EXPECT_TRUE(app_state().setup);
    EXPECT_EQ(events().payloads_of("app_state"),
              (std::vector<nlohmann::json>{nlohmann::json::parse(R"({"setup":true})")}));
    EXPECT_EQ(events().payloads_of("is_connected").front(), nlohmann::json(true));
    // The count is exact, so the attempts that found no seat added no HID writes.
    EXPECT_EQ(hid_->writes().size(), 20u) << "the board is configured in the attempt that works";

    const auto recording = telemetry::find_builtin_recording("Engine.jsonl.gz");
    ASSERT_TRUE(recording);
    // The replay feeds recorded car states into telemetry, and the emitter turns them into
    // "car_state" events.
    ASSERT_TRUE(registry().state<telemetry::ReplayController>()->start_replay(
        {telemetry::EmbeddedFile{recording->file_name, recording->bytes}}));
    // Three states show a stream that keeps flowing, not a single emit.
    ASSERT_TRUE(eventually([&] { return events().payloads_of("car_state").size() >= 3; }));
  }
  // Both tasks stopped and joined: nothing is emitted any more.
  const auto count = events().events().size();
  // 100 ms covers five 20 ms provider polls and two 50 ms connection periods, so a surviving task
  // would add events.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(events().events().size(), count);
  const auto states = events().payloads_of("car_state");
  // The last emitted state still carries the fields a replay frame has.
  EXPECT_TRUE(states.back().contains("rpm") && states.back().contains("driver_input"));
}

// Saves killed before they ended leave their temporary files behind; the next start removes them
// from the config folder and its "migrated" folder, and nothing else.
TEST_F(SetupTask, RemovesWhatKilledSavesLeftAtStart) {
  // Stale names start with a dot and end in ".tmp-" plus digits. "settings.json.tmp-5" has no
  // leading dot, so it is kept.
  const std::vector<fs::path> stale{config() / ".settings.json.tmp-8361527485019283746",
                                    config() / ".Night.json.tmp-17",
                                    config() / "migrated" / ".Old.json.tmp-3"};
  const std::vector<fs::path> kept{config() / "Night.json", config() / "settings.json.tmp-5",
                                   config() / "migrated" / "Old.json"};
  fs::create_directories(config() / "migrated");
  for (const auto& path : stale) write_file(path, "half a save");
  for (const auto& path : kept) write_file(path, "kept");
  logging::testing::LogCapture log("app_lib::paths");
  {
    BackgroundTasks tasks = setup_hook(std::make_shared<const SetupContext>(context_));
    ASSERT_TRUE(eventually([&] { return app_state().setup; }));
  }
  // symlink_status also counts a dangling link as still existing.
  for (const auto& path : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  for (const auto& path : stale) {
    // Each removal is logged exactly once.
    EXPECT_EQ(log.count("removed " + path.string() + ", left by a save that did not end"), 1u);
  }
}

// A folder that cannot be looked into is passed over with a warning, and set-up goes on; one that
// is not there yet is passed over silently.
TEST_F(SetupTask, WarnsOfAFolderItCannotLookIntoForWhatKilledSavesLeft) {
  // "migrated" becomes a symlink pointing at itself, so looking into it fails with too many
  // symbolic link levels.
  const fs::path loop = config() / "migrated";
  fs::create_directories(config());
  fs::create_symlink(loop.filename(), loop);
  logging::testing::LogCapture log("app_lib::paths");
  {
    BackgroundTasks tasks = setup_hook(std::make_shared<const SetupContext>(context_));
    ASSERT_TRUE(eventually([&] { return app_state().setup; }));
  }
  std::vector<std::string> warnings;
  for (const auto& logged : log.lines()) {
    if (logged.level == spdlog::level::warn) warnings.push_back(logged.text);
  }
  // Exactly one warning, for the looping folder; no warning comes from anything else set-up
  // touches.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Cannot look for files left by saves that did not end in " + loop.string() + ": " +
                std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

// With no seat the hook keeps retrying, so stopping must interrupt the pause between attempts.
TEST_F(SetupTask, StopsPromptlyWhileRetrying) {
  host_->set_devices({});
  auto tasks =
      std::make_unique<BackgroundTasks>(setup_hook(std::make_shared<const SetupContext>(context_)));
  std::this_thread::sleep_for(100ms);
  const auto stopping = std::chrono::steady_clock::now();
  // Destroying the BackgroundTasks stops and joins both tasks.
  tasks.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
}

// The connection service on its own.
class ConnectionService : public SetupFixture {
 protected:
  // Each call starts a fresh service and stops it when the jthread leaves scope. Counts are
  // cumulative, since events() keeps earlier reports.
  void serve_until(std::size_t count) {
    std::jthread service(
        [&](std::stop_token stop) { chair_connection_service(*hid_, events(), 10ms, stop); });
    ASSERT_TRUE(eventually([&] { return events().payloads_of("is_connected").size() >= count; }));
  }
  // Reads the most recent connection report.
  bool last_value() const { return events().payloads_of("is_connected").back().get<bool>(); }
};

TEST_F(ConnectionService, ReportsEitherBoardWithoutTheSwitchAndFollowsPlugging) {
  // Vendor 0x1FC9 with product 0x832B or 0x0099 counts as connected. The third call swaps vendor
  // and product across two devices, so neither matches.
  hid_->set_devices({{0x1FC9, 0x832B}});
  serve_until(1);
  EXPECT_TRUE(last_value());
  hid_->set_devices({{0x1FC9, 0x0099}});
  serve_until(2);
  EXPECT_TRUE(last_value());
  hid_->set_devices({{0x1FC9, 0x1234}, {0x1234, 0x832B}});
  serve_until(3);
  EXPECT_FALSE(last_value());
}

TEST_F(ConnectionService, WithTheLegacySwitchOnlyTheLegacyBoardCounts) {
  // Setting the variable for this scope turns on legacy mode, in which the 0x832B board no longer
  // counts.
  ScopedEnv legacy("BRANNOC_LEGACY_BOARD", "");
  hid_->set_devices({{0x1FC9, 0x832B}});
  // The enumeration count before serving isolates the service's own lookups.
  const auto before = hid_->enumerations();
  serve_until(1);
  EXPECT_FALSE(last_value());
  EXPECT_GE(hid_->enumerations() - before, 2u) << "0x0099 is looked for twice";
  // Makes the HID library fail to start for the next look.
  hid_->set_init_error("no HID library");
  serve_until(2);
  EXPECT_FALSE(last_value()) << "a library failure counts as absent";
}

TEST_F(ConnectionService, FirstLookComesAfterOnePeriodAndStopIsPrompt) {
  // Lowering the level to debug lets the start-up line reach the capture; the old level is
  // restored afterwards.
  logging::testing::LogCapture log("app_lib::board_state");
  const auto logger = logging::get("app_lib::board_state");
  const auto level = logger->level();
  logger->set_level(spdlog::level::debug);
  const auto started = std::chrono::steady_clock::now();
  {
    std::jthread service(
        [&](std::stop_token stop) { chair_connection_service(*hid_, events(), 2000ms, stop); });
    std::this_thread::sleep_for(200ms);
    // After 200 ms nothing has been emitted and no enumeration has run, so the first look waits a
    // whole period.
    EXPECT_TRUE(events().events().empty());
    EXPECT_EQ(hid_->enumerations(), 0u);
  }
  // 1500 ms is below the 2000 ms period, so stopping interrupted the wait rather than waiting it
  // out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
  logger->set_level(level);
  EXPECT_EQ(log.count("Chair connection background service starting"), 1u);
}

}  // namespace
}  // namespace setup::testing
