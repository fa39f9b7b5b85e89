#include "app/seat_search.hpp"
#include "logging/testing/log_capture.hpp"
#include "platform/testing/file_size_limit.hpp"
#include "setup/setup_task.hpp"
#include "setup_fixture.hpp"

namespace setup::testing {
namespace {

using Result = std::expected<void, std::string>;

class RunSetupFailures : public SetupFixture {
 protected:
  // The slots an attempt fills: all empty again after a failed one.
  bool slots_empty() const {
    return !registry().state<app::SeatSlot>()->has_value() &&
           !registry().state<app::SampleRateSlot>()->has_value() &&
           !registry().state<app::ReplayControllerSlot>()->has_value() &&
           !registry().state<app::TelemetryProviderSlot>()->has_value() &&
           !registry().state<app::EffectManagerSlot>()->has_value();
  }
};

TEST_F(RunSetupFailures, NoSeatDeviceFailsBeforeTheBoardAndFillsNothing) {
  host_->set_devices({});
  EXPECT_EQ(run_setup(context_),
            Result(std::unexpected("NoDeviceFoundError: No matching device found for any seat")));
  EXPECT_TRUE(slots_empty());
  EXPECT_FALSE(app_state().setup);
  EXPECT_TRUE(hid_->writes().empty());
  EXPECT_NE(out_.str().find("No matching output device found for: \"\" [channels: 8]\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(config() / "settings.json")) << "files come before the seat";
}

TEST_F(RunSetupFailures, AFailedWriteLeavesNoTruncatedFileAndTheNextAttemptWritesIt) {
  ASSERT_EQ(run_setup(context_), Result());  // learn the preset sizes
  const auto complete = files_in(config());
  TearDownForAnotherStart();

  // Writes past 1000 bytes fail half-way (the settings fit, the presets do not).
  Result failed;
  {
    const platform::testing::FileSizeLimit limit(1000);
    failed = run_setup(context_);
  }

  EXPECT_EQ(failed, Result(std::unexpected("failed to create file: " +
                                           (config() / "Immersive AC GT.json").string())));
  EXPECT_EQ(files_in(config()),
            (std::map<std::string, std::string>{{"settings.json", complete.at("settings.json")}}))
      << "neither a truncated preset nor a temporary file is left";
  EXPECT_FALSE(app_state().setup);
  EXPECT_TRUE(slots_empty());

  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_EQ(files_in(config()), complete);
}

TEST_F(RunSetupFailures, AFailedAttemptReleasesItsThreadsAndSlots) {
  // The recordings folder cannot be named: every attempt fails at its last fallible step, after
  // the provider, the replay thread, the effects thread and the stream were made.
  context_.folders.telemetry = [] { return PathResult(std::unexpected("no Documents folder")); };
  logging::testing::LogCapture log("app_lib");
  ASSERT_EQ(run_setup(context_), Result(std::unexpected("no Documents folder")));
  const std::size_t threads = thread_count();
  for (int attempt = 0; attempt < 20; ++attempt) {
    ASSERT_EQ(run_setup(context_), Result(std::unexpected("no Documents folder")));
    ASSERT_TRUE(slots_empty());
  }
  EXPECT_EQ(thread_count(), threads);
  EXPECT_EQ(log.count("Failed to get document dir: no Documents folder"), 21u);
  EXPECT_EQ(log.count("Started effects"), 21u);
  for (const auto& stream : host_->streams()) EXPECT_TRUE(stream->released());
  EXPECT_FALSE(registry().state<app::RecorderStateSlot>());
  EXPECT_FALSE(app_state().setup);
}

TEST_F(RunSetupFailures, AFolderThatCannotBeMadeFailsTheAttempt) {
  logging::testing::LogCapture log("app_lib::paths");
  write_file(documents_ / app::kProductName, "a file where the data folder goes");
  const Result failed = run_setup(context_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(log.count("Creating dir: " + config().string()), 1u);
  EXPECT_TRUE(log.has_line_starting("Failed to create dir: " + config().string() + ", "));
  EXPECT_EQ(log.lines().back().level, spdlog::level::err);
}

TEST_F(RunSetupFailures, OnlyADevelopmentRunMakesTheRecordingsFolderFirst) {
  logging::testing::LogCapture log("app_lib::paths");
  context_.development_run = true;
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_TRUE(fs::is_directory(telemetry_folder()));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"Creating dir: " + telemetry_folder().string(),
                                                   "Creating dir: " + config().string()}));
}

TEST_F(RunSetupFailures, ASecondRunAfterSuccessOnlySaysAppReady) {
  ASSERT_EQ(run_setup(context_), Result());
  out_.str("");
  const auto writes = hid_->writes().size();
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_EQ(out_.str(), "App ready\n");
  EXPECT_EQ(hid_->writes().size(), writes);
}

TEST_F(RunSetupFailures, TheSetupLogLinesInOrder) {
  host_->set_devices(
      {{std::string(app::kDebugDeviceName),
        platform::OutputConfig{2, 44100, platform::SampleFormat::I16, std::nullopt}}});
  logging::testing::LogCapture log("app_lib");
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{
                "Send app_state", "Setting up app", "Setting Seat", "SampleRate: 44100",
                "Found seat: HeadPhones. Seat configuration: [Channels: 2]", "Effect manager",
                "Started effects", "Setting up recorder", "Setup complete"}));
}

TEST_F(RunSetupFailures, PlaybackThatCannotStartIsLoggedAndSetupSucceeds) {
  host_->set_play_error("device busy");
  logging::testing::LogCapture log("app_lib");
  ASSERT_EQ(run_setup(context_), Result());
  EXPECT_TRUE(log.has_line_starting("Failed to start effects: PlaybackError"));
  EXPECT_TRUE(app_state().setup);
}

}  // namespace
}  // namespace setup::testing
