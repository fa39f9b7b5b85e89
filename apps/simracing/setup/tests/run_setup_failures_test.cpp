/*
 * Tests what run_setup does when something goes wrong: no seat device, a disk too small for the
 * default files, a legacy preset that is a FIFO, too large or of the wrong shape, a documents
 * folder that cannot be found or made, and playback that cannot start. Each test runs run_setup on
 * the fixture's context. It then checks the result, the log, the config folder's files, the usage
 * events and the start slots. Failed attempts must leave those slots empty and release the streams
 * and threads they made, and errors that are only reported must still let set-up succeed.
 */
#include "app/seat_search.hpp"
#include "logging/testing/log_capture.hpp"
#include "platform/testing/fifo.hpp"
#include "platform/testing/file_size_limit.hpp"
#include "setup/setup_task.hpp"
#include "setup_fixture.hpp"

namespace setup::testing {
namespace {

using Result = std::expected<void, std::string>;

// Adds a check of the slots a set-up attempt fills to the shared fixture.
class RunSetupFailures : public SetupFixture {
 protected:
  // The slots an attempt fills: all empty again after a failed one.
  bool slots_empty() const {
    // Checks five of the seven start slots; AppStateSlot and GameSlot are not part of this check.
    return !registry().state<app::SeatSlot>()->has_value() &&
           !registry().state<app::SampleRateSlot>()->has_value() &&
           !registry().state<app::ReplayControllerSlot>()->has_value() &&
           !registry().state<app::TelemetryProviderSlot>()->has_value() &&
           !registry().state<app::EffectManagerSlot>()->has_value();
  }
};

TEST_F(RunSetupFailures, NoSeatDeviceFailsBeforeTheBoardAndFillsNothing) {
  // An empty device list, so the seat search finds nothing.
  host_->set_devices({});
  EXPECT_EQ(run_setup(context_),
            Result(std::unexpected("NoDeviceFoundError: No matching device found for any seat")));
  EXPECT_TRUE(slots_empty());
  EXPECT_FALSE(app_state().setup);
  EXPECT_TRUE(hid_->writes().empty());
  // Standard output names the output-device search that failed.
  EXPECT_NE(out_.str().find("No matching output device found for: \"\" [channels: 8]\n"),
            std::string::npos);
  // settings.json exists even though the attempt failed, so the default files are written before
  // the seat search.
  EXPECT_TRUE(fs::exists(config() / "settings.json")) << "files come before the seat";
}

// A disk too full for the default files: each file that cannot be written is logged with the
// system's reason, set-up goes on and the seat plays; no truncated or temporary file is left, and
// the next start writes what is missing.
TEST_F(RunSetupFailures, DefaultFilesThatCannotBeWrittenAreLoggedAndSetupGoesOn) {
  // An unlimited run records the complete config folder, which is the reference for what a later
  // start must restore.
  ASSERT_EQ(run_setup(context_), Result());  // learn the files' sizes
  const auto complete = files_in(config());
  const std::vector<std::string> titles{"Immersive AC GT", "Competitive AC GT",
                                        "Immersive AC Street Cars"};
  struct Case {
    std::string what;
    rlim_t limit;
    // Whether settings.json is written whole under this limit; it decides both the expected errors
    // and the files left behind.
    bool settings_fit;
  };
  for (const Case& c : std::vector<Case>{{"the settings fit, the presets do not", 1000, true},
                                         {"nothing fits", 10, false}}) {
    SCOPED_TRACE(c.what);
    // Each case starts from an emptied Documents folder with fresh slots, so files from the last
    // case cannot hide a failed write.
    TearDownForAnotherStart();
    logging::testing::LogCapture log("app_lib");
    Result attempt;
    {
      // The limit lasts only for this scope, so the restart below writes with room again.
      const platform::testing::FileSizeLimit limit(c.limit);
      attempt = run_setup(context_);
    }
    EXPECT_EQ(attempt, Result());
    EXPECT_TRUE(app_state().setup);
    ASSERT_FALSE(host_->streams().empty());
    EXPECT_TRUE(host_->streams().back()->playing()) << "the seat plays";

    std::vector<std::string> failures;
    for (const auto& line : log.lines()) {
      if (line.level == spdlog::level::err) failures.push_back(line.text);
    }
    std::vector<std::string> expected;
    // Errors are expected in write order: settings first (when they do not fit), then the three
    // presets in title order.
    if (!c.settings_fit) {
      expected.push_back("Failed to write to file " + (config() / "settings.json").string() +
                         ": File too large");
    }
    for (const auto& title : titles) {
      expected.push_back("failed to create file: " + (config() / (title + ".json")).string() +
                         ": File too large");
    }
    EXPECT_EQ(failures, expected);
    std::map<std::string, std::string> written;
    // With the 1000-byte limit only the settings survive, and whole; the presets are absent rather
    // than cut short.
    if (c.settings_fit) written["settings.json"] = complete.at("settings.json");
    EXPECT_EQ(files_in(config()), written)
        << "neither a truncated file nor a temporary file is left";

    // The next start, with room again.
    StartAgain();
    // The restart writes every missing file, and the folder then matches the reference byte for
    // byte.
    ASSERT_EQ(run_setup(context_), Result());
    EXPECT_EQ(files_in(config()), complete);
  }
}

// The legacy preset's file is read like every file of the config folder: a FIFO in its place is
// not waited on, and a file over 1 MiB is not read; either is reported and set-up goes on.
TEST_F(RunSetupFailures, ALegacyPresetThatIsAFifoOrHugeIsReportedAndSetupGoesOn) {
  // The misspelt title is the name a legacy preset is looked for under.
  const fs::path legacy = config() / "Competetive AC GT.json";
  fs::create_directories(config());
  {
    // A FIFO blocks an open until a writer appears; finishes fails if run_setup does not return
    // without one.
    const platform::testing::Fifo fifo(legacy);
    EXPECT_EQ(fifo.finishes([&] { return run_setup(context_); }), Result())
        << "set-up waited for a writer";
  }
  StartAgain();
  // 2 MiB is twice the 1048576-byte read limit quoted in the expected reason.
  write_file(legacy, std::string(2 * 1024 * 1024, ' '));
  ASSERT_EQ(run_setup(context_), Result());
  // The oversized file is reported but left exactly as it was.
  EXPECT_EQ(fs::file_size(legacy), 2u * 1024 * 1024);
  // Each run reports its failure as one rename_competitive event, in the order of the two runs.
  EXPECT_EQ(
      analytics_->events(),
      (std::vector<RecordingAnalytics::Event>{
          {"rename_competitive", {{"info", "Failed to parse JSON from file: not a regular file"}}},
          {"rename_competitive",
           {{"info", "Failed to parse JSON from file: the file is larger than 1048576 bytes"}}},
      }));
}

// The reason the legacy preset does not read quotes the string of the wrong type it met, decoded:
// the usage event and standard error get it escaped, as one line, and cut short.
TEST_F(RunSetupFailures, TheReasonALegacyPresetDoesNotReadIsOneLineOfBoundedLength) {
  const fs::path legacy = config() / "Competetive AC GT.json";
  fs::create_directories(config());
  // The text is a preset except that isFavourite holds a string. That string contains a newline,
  // text shaped like a log line, an escape byte and a million x's, so the reason must escape it
  // and cut it short.
  const std::string text =
      R"({"profileName":"N","version":2,"author":"","game":"AC","tags":[],"effectSets":[],)"
      R"("isFavourite":"a\n[2026-01-01T00:00:00.000 critical app_lib] forged\u001b[2J)" +
      std::string(1'000'000, 'x') + "\"}";
  write_file(legacy, text);
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_EQ(fs::file_size(legacy), text.size());
  const auto events = analytics_->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "rename_competitive");
  ASSERT_EQ(events[0].properties.size(), 1u);
  EXPECT_EQ(events[0].properties[0].first, "info");
  const std::string& reason = events[0].properties[0].second;
  // The quoted string appears with its newline and escape byte written as escapes, not as raw
  // bytes.
  EXPECT_TRUE(
      reason.starts_with("Failed to parse JSON from file: invalid type: string "
                         R"(\"a\n[2026-01-01T00:00:00.000 critical app_lib] forged\u{1b}[2Jxxx)"))
      << reason;
  // No raw line break or escape byte remains that could split or restyle a log line.
  EXPECT_EQ(reason.find_first_of("\n\r\x1b"), std::string::npos) << reason;
  // Over a million bytes of input yield fewer than 400 bytes of reason.
  EXPECT_LT(reason.size(), 400u);
  // Standard error gets the same reason, as exactly one line.
  EXPECT_EQ(err_.str(), reason + "\n");
}

TEST_F(RunSetupFailures, AFailedAttemptReleasesItsThreadsAndSlots) {
  // The recordings folder cannot be named: every attempt fails at its last fallible step, after
  // the provider, the replay thread, the effects thread and the stream were made.
  context_.folders.telemetry = [] { return PathResult(std::unexpected("no Documents folder")); };
  logging::testing::LogCapture log("app_lib");
  // The first attempt runs before the thread count is taken, so the baseline includes whatever it
  // leaves running. The 20 that follow must add no thread.
  ASSERT_EQ(run_setup(context_), Result(std::unexpected("no Documents folder")));
  const std::size_t threads = thread_count();
  for (int attempt = 0; attempt < 20; ++attempt) {
    ASSERT_EQ(run_setup(context_), Result(std::unexpected("no Documents folder")));
    // Every failed attempt empties the slots again, not just the last one.
    ASSERT_TRUE(slots_empty());
  }
  EXPECT_EQ(thread_count(), threads);
  // 21 is the first attempt plus the 20 in the loop.
  EXPECT_EQ(log.count("Failed to get document dir: no Documents folder"), 21u);
  // Each attempt got as far as starting effects before failing, so each made and had to release an
  // effects thread.
  EXPECT_EQ(log.count("Started effects"), 21u);
  // Every stream any attempt opened is released.
  for (const auto& stream : host_->streams()) EXPECT_TRUE(stream->released());
  // A failed attempt never registers the recorder state.
  EXPECT_FALSE(registry().state<app::RecorderStateSlot>());
  EXPECT_FALSE(app_state().setup);
}

TEST_F(RunSetupFailures, AFolderThatCannotBeMadeFailsTheAttempt) {
  logging::testing::LogCapture log("app_lib::paths");
  // A plain file stands where the product's data folder goes, so the config folder cannot be
  // created.
  write_file(documents_ / app::kProductName, "a file where the data folder goes");
  const Result failed = run_setup(context_);
  ASSERT_FALSE(failed);
  // The folder is tried once, and the failure is the last line logged, at error level.
  EXPECT_EQ(log.count("Creating dir: " + config().string()), 1u);
  EXPECT_TRUE(log.has_line_starting("Failed to create dir: " + config().string() + ", "));
  EXPECT_EQ(log.lines().back().level, spdlog::level::err);
}

TEST_F(RunSetupFailures, OnlyADevelopmentRunMakesTheRecordingsFolderFirst) {
  logging::testing::LogCapture log("app_lib::paths");
  context_.development_run = true;
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_TRUE(fs::is_directory(telemetry_folder()));
  // A development run creates the telemetry folder before the config folder; the scenario tests
  // check that a normal run creates no telemetry folder.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Creating dir: " + telemetry_folder().string(),
                                                   "Creating dir: " + config().string()}));
}

TEST_F(RunSetupFailures, ASecondRunAfterSuccessOnlySaysAppReady) {
  ASSERT_EQ(run_setup(context_), Result());
  // Clears the first run's output, so only the second run's output is compared.
  out_.str("");
  const auto writes = hid_->writes().size();
  ASSERT_EQ(run_setup(context_), Result());
  // The second run only prints App ready and sends no further writes to the board.
  EXPECT_EQ(out_.str(), "App ready\n");
  EXPECT_EQ(hid_->writes().size(), writes);
}

TEST_F(RunSetupFailures, TheSetupLogLinesInOrder) {
  // The debug device, with 2 channels at 44100 Hz, is found as the HeadPhones seat, which the log
  // lines reflect.
  host_->set_devices(
      {{std::string(app::kDebugDeviceName),
        platform::OutputConfig{2, 44100, platform::SampleFormat::I16, std::nullopt}}});
  logging::testing::LogCapture log("app_lib");
  ASSERT_EQ(run_setup(context_), Result());
  // The stored set's gains of 80 from the default settings appear here as 0.8.
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{
                "Send app_state", "Setting up app", "Setting Seat", "SampleRate: 44100",
                "Found seat: HeadPhones. Seat configuration: [Channels: 2]", "Effect manager",
                "Stored effect set INTERNAL:IMMERSIVE with intensity seat:0.8 backrest:0.8",
                "Started effects", "Setting up recorder", "Setup complete"}));
}

TEST_F(RunSetupFailures, PlaybackThatCannotStartIsLoggedAndSetupSucceeds) {
  // Playback fails to start while the device is otherwise found and set up.
  host_->set_play_error("device busy");
  logging::testing::LogCapture log("app_lib");
  ASSERT_EQ(run_setup(context_), Result());
  // The playback failure is only logged; set-up is still marked done.
  EXPECT_TRUE(log.has_line_starting("Failed to start effects: PlaybackError"));
  EXPECT_TRUE(app_state().setup);
}

}  // namespace
}  // namespace setup::testing
