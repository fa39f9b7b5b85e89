/*
 * Tests EffectManager against a scripted audio host, a telemetry broadcast, a shared game slot,
 * recording analytics and a settings file in the temp directory, all wired through the fixture's
 * AppHandle. Each manager gets its own broadcast receiver, and its effects thread applies the
 * messages to the effect list under that list's mutex. The test therefore reads the list, and the
 * journal its test effects write, only while holding that same mutex. Asynchronous results such as
 * stream release, journal growth, analytics events and panics are awaited with eventually.
 * Playback start, stop and list replacement are checked directly through the streams the host
 * records.
 */
#include "effects/effect_manager.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "concurrency/testing/eventually.hpp"
#include "concurrency/testing/panic_recorder.hpp"
#include "effects/zones.hpp"
#include "logging/testing/log_capture.hpp"
#include "platform/testing/real_time.hpp"
#include "platform/testing/scripted_audio_host.hpp"

namespace effects {
namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;
using platform::OutputConfig;
using platform::SampleFormat;
using telemetry::Game;

struct RecordingAnalytics final : analytics::Analytics {
  void track(std::string_view event, const Properties& properties) override {
    std::lock_guard lock(mutex);
    events.emplace_back(std::string(event), properties.at(0).second);
  }
  // Returns a copy taken under the lock, so the test can compare it while more events may still
  // arrive.
  std::vector<std::pair<std::string, std::string>> recorded() {
    std::lock_guard lock(mutex);
    return events;
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> events;
};

// An effect that writes what happens to it into a shared journal (under the effect-list lock).
class JournalEffect final : public EffectBase {
 public:
  // The front-left zone and unit gains give it the shape of a real effect; only update and reset
  // leave a trace, pushed through the pointer into the fixture's journal.
  JournalEffect(std::string tag, std::vector<std::string>* journal)
      : EffectBase({{SeatZone::SeatFrontLeft, 1.0F}}, 1.0F, 1.0F, 1.0F),
        tag_(std::move(tag)),
        journal_(journal) {}
  std::string_view name() const override { return tag_; }
  void update(const telemetry::CarState& state, DeferredWork&) override {
    // Records the rpm, so the journal tells a live car state (4000) from the zeroed one an effect
    // gets when a session stops (0).
    journal_->push_back(tag_ + " update rpm " + std::to_string(state.rpm));
  }
  void reset() override { journal_->push_back(tag_ + " reset"); }
  float sample() override { return 0.0F; }
  OscillatorState oscillator_state() const override { return {}; }

 private:
  std::string tag_;
  std::vector<std::string>* journal_;
};

const Seat kSeat{SeatKind::EightChannelSeat, "Brannoc Seat"};
// Eight channels at 48 kHz with 16-bit samples and no device buffer range, so the requested frame
// count is used as it is.
const OutputConfig kConfig{8, 48000, SampleFormat::I16, std::nullopt};

class EffectManagerTest : public testing::Test {
 protected:
  EffectManagerTest() {
    // The process id in the name keeps concurrent test processes from sharing a file, and removing
    // it first means each test starts with no stored settings unless it writes some.
    settings_file_ = std::filesystem::temp_directory_path() /
                     ("drevane-manager-" + std::to_string(::getpid()) + "-settings.json");
    std::filesystem::remove(settings_file_);
    app_.game = game_;
    app_.analytics = analytics_;
    app_.settings_path = [this] { return settings_file_; };
    // The restart callback only counts calls, so a test can see that a stream error asked for one;
    // the counter is atomic because the callback may run on a thread other than the test's.
    app_.restart = [this] { ++restarts_; };
  }
  ~EffectManagerTest() override { std::filesystem::remove(settings_file_); }

  // Each call subscribes a fresh receiver to broadcast_, so telemetry sent afterwards reaches the
  // new manager's effects thread.
  std::unique_ptr<EffectManager> make(OutputConfig config = kConfig,
                                      std::uint32_t frames = EffectManager::kDefaultBufferFrames) {
    return std::make_unique<EffectManager>(kSeat, host_, platform::OutputDevice{"Brannoc Seat"},
                                           config, app_, broadcast_.subscribe(), frames);
  }

  // Writes the raw text as it is, which lets tests store text that is not JSON.
  void write_settings(const std::string& text) { std::ofstream(settings_file_) << text; }

  // Replaces the list with journal effects "a" and "b".
  void use_journal_effects(EffectManager& manager) {
    EffectList list;
    list.push_back(std::make_unique<JournalEffect>("a", &journal_));
    list.push_back(std::make_unique<JournalEffect>("b", &journal_));
    // No seat is passed: with nothing playing, the swap needs none and builds no stream.
    ASSERT_TRUE(manager.replace_effects(std::move(list), std::nullopt).has_value());
  }

  std::vector<std::string> journal(EffectManager& manager) {
    // Holding the effect-list mutex orders this read after the effects thread's writes and keeps
    // the two from racing.
    std::lock_guard lock(manager.effects()->mutex);
    return journal_;
  }

  std::size_t effect_count(EffectManager& manager) {
    std::lock_guard lock(manager.effects()->mutex);
    return manager.effects()->effects.size();
  }

  // Records every stream it builds, so tests can inspect them and make them fail.
  std::shared_ptr<platform::testing::ScriptedAudioHost> host_ =
      std::make_shared<platform::testing::ScriptedAudioHost>();
  std::shared_ptr<concurrency::Slot<Game>> game_ = std::make_shared<concurrency::Slot<Game>>();
  std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
  concurrency::Broadcast<telemetry::TelemetryMessage>::Sender broadcast_ =
      concurrency::Broadcast<telemetry::TelemetryMessage>::create(1024);
  std::filesystem::path settings_file_;
  std::atomic<int> restarts_ = 0;
  AppHandle app_;
  std::vector<std::string> journal_;
};

TEST_F(EffectManagerTest, StartsWithTheImmersiveSetAndABufferWithinTheDevicesRange) {
  struct Case {
    std::optional<platform::BufferSizeRange> range;
    std::uint32_t wanted;
    std::uint32_t frames;
  };
  // Without a device range the wanted count passes through. Inside 256..4096 it stays 512. Under a
  // 1024 minimum, 512 rises to 1024, and over a 300 maximum it falls to 300.
  for (const Case& c :
       {Case{std::nullopt, 512, 512}, Case{platform::BufferSizeRange{256, 4096}, 512, 512},
        Case{platform::BufferSizeRange{1024, 4096}, 512, 1024},
        Case{platform::BufferSizeRange{64, 300}, 512, 300}, Case{std::nullopt, 1024, 1024}}) {
    OutputConfig config = kConfig;
    config.buffer_size = c.range;
    const auto manager = make(config, c.wanted);
    EXPECT_EQ(manager->stream_config(), (platform::StreamConfig{8, 48000, c.frames}));
    // A fresh manager holds the nine-effect immersive set and stays idle until start_playback.
    EXPECT_EQ(effect_count(*manager), 9u);
    EXPECT_FALSE(manager->playing());
  }
}

TEST_F(EffectManagerTest, StartPlaysOnceStopStopsAndANewStartBuildsANewStream) {
  const auto manager = make();
  // Without a seat nothing is built at all, which the single stream counted below confirms.
  EXPECT_EQ(manager->start_playback(std::nullopt),
            std::unexpected(PlaybackError{PlaybackError::Kind::NoSeat, {}}));
  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  // A second start while playing succeeds without building another stream. A start without a seat
  // still fails even then.
  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  EXPECT_EQ(manager->start_playback(std::nullopt).error().kind, PlaybackError::Kind::NoSeat);
  ASSERT_EQ(host_->streams().size(), 1u);
  const auto stream = host_->streams()[0];
  EXPECT_EQ(stream->device.name, "Brannoc Seat");
  // kConfig gives no range, so the default buffer frame count is used and yields 512 frames.
  EXPECT_EQ(stream->config, (platform::StreamConfig{8, 48000, 512}));
  EXPECT_EQ(stream->format, SampleFormat::I16);
  EXPECT_TRUE(stream->playing());

  // The stop message is printed once, although stop is called twice: the second call finds nothing
  // running.
  testing::internal::CaptureStdout();
  manager->stop_playback();
  manager->stop_playback();
  EXPECT_FALSE(manager->playing());
  // Release happens off the calling thread, so it is awaited. The event order shows the stream was
  // paused before it was released.
  ASSERT_TRUE(eventually([&] { return stream->released(); }));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Received stop\n");
  EXPECT_EQ(stream->events(), (std::vector<std::string>{"play", "pause", "release"}));

  // A stopped manager does not reuse the released stream: starting again builds a second one.
  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  EXPECT_EQ(host_->streams().size(), 2u);
}

TEST_F(EffectManagerTest, AStreamThatCannotStartFailsTheStartAndALaterStartTriesAgain) {
  const auto manager = make();
  // Build and play failures both map to StreamFailed, with distinct message prefixes. Neither
  // leaves the manager playing, so a later start simply tries again.
  host_->set_build_error("device busy");
  const auto failed = manager->start_playback(kSeat);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (PlaybackError{PlaybackError::Kind::StreamFailed,
                                           "could not initialise stream: device busy"}));
  EXPECT_FALSE(manager->playing());

  host_->set_build_error(std::nullopt);
  host_->set_play_error("no route");
  EXPECT_EQ(manager->start_playback(kSeat).error().message, "could not play stream: no route");
  EXPECT_FALSE(manager->playing());
  manager->stop_playback();  // nothing runs: nothing to send

  host_->set_play_error(std::nullopt);
  EXPECT_TRUE(manager->start_playback(kSeat).has_value());
  EXPECT_TRUE(manager->playing());
  EXPECT_TRUE(host_->streams().back()->playing());
}

TEST_F(EffectManagerTest, ReplaceSwapsTheListAndRestartsOnlyARunningStream) {
  const auto manager = make();
  use_journal_effects(*manager);
  EXPECT_EQ(effect_count(*manager), 2u);
  EXPECT_FALSE(manager->playing());
  // With nothing playing, replacing the list builds no stream.
  EXPECT_TRUE(host_->streams().empty());

  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  // Without the seat a running stream cannot be restarted: nothing changes and it keeps playing.
  EXPECT_EQ(manager->replace_effects(EffectList{}, std::nullopt),
            std::unexpected(PlaybackError{PlaybackError::Kind::NoSeat, {}}));
  EXPECT_TRUE(manager->playing());
  EXPECT_EQ(effect_count(*manager), 2u);
  EXPECT_EQ(host_->streams().size(), 1u);

  // With the seat, the running stream is replaced: the old one is released asynchronously and a
  // second one plays the new, empty list.
  EXPECT_TRUE(manager->replace_effects(EffectList{}, kSeat).has_value());
  EXPECT_TRUE(manager->playing());
  EXPECT_EQ(effect_count(*manager), 0u);
  ASSERT_EQ(host_->streams().size(), 2u);
  EXPECT_TRUE(eventually([&] { return host_->streams()[0]->released(); }));
  EXPECT_TRUE(host_->streams()[1]->playing());
}

TEST_F(EffectManagerTest, StreamErrorPrintsTheErrorAndRestarts) {
  const auto manager = make();
  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  testing::internal::CaptureStdout();
  // A stream failure prints the error kind's name and calls the app's restart callback exactly
  // once.
  host_->streams()[0]->fail(
      platform::StreamError{platform::StreamError::Kind::DeviceNotAvailable, {}});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DeviceNotAvailable\n");
  EXPECT_EQ(restarts_, 1);
}

TEST_F(EffectManagerTest, DroppingThePlayingManagerStopsItsStreamAndItsEffectsThread) {
  auto manager = make();
  ASSERT_TRUE(manager->start_playback(kSeat).has_value());
  const auto stream = host_->streams()[0];
  EXPECT_EQ(broadcast_.receiver_count(), 1u);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Destroying a playing manager stops its stream and ends its effects thread before returning.
  // The release is checked without waiting, and the broadcast's receiver count drops from 1 to 0.
  manager.reset();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(stream->released());
  EXPECT_EQ(broadcast_.receiver_count(), 0u);
  // The destructor writes an assertion-style line to stderr and a stack trace to stdout, with each
  // frame prefixed by four spaces and an arrow.
  EXPECT_NE(err.find("\"Effect manager Drop\" = \"Effect manager Drop\""), std::string::npos);
#ifdef _WIN32
  // Windows has no symbols at hand for the frames: they are named by their return addresses.
  EXPECT_TRUE(std::regex_search(out, std::regex("    -> [0-9A-Fa-f]{8,16}\n"))) << out;
#else
  EXPECT_NE(out.find("    -> effects::EffectManager::~EffectManager()"), std::string::npos) << out;
#endif
  EXPECT_NE(out.find("Could not receive stop signal: "), std::string::npos);
}

TEST_F(EffectManagerTest, CarStatesUpdateEveryEffectAndASessionStopSilencesThem) {
  const auto manager = make();
  use_journal_effects(*manager);
  telemetry::CarState state;
  state.rpm = 4000;
  // The effects thread handles messages in order. The car state updates a, then b. The stop then
  // gives each effect, in list order, an update with a zeroed car state followed by a reset: six
  // journal lines in all.
  broadcast_.send(state);
  broadcast_.send(telemetry::StopSession{});
  ASSERT_TRUE(eventually([&] { return journal(*manager).size() == 6; }));
  EXPECT_EQ(journal(*manager),
            (std::vector<std::string>{"a update rpm 4000", "b update rpm 4000", "a update rpm 0",
                                      "a reset", "b update rpm 0", "b reset"}));
  ASSERT_TRUE(eventually([&] { return analytics_->recorded().size() == 1; }));
  // No session was started, so the game slot is empty and the end event carries "None".
  EXPECT_EQ(analytics_->recorded()[0], (std::pair<std::string, std::string>{"Game_End", "None"}));
}

// An effect that notes whether the thread updating it runs in a real-time class.
class SchedulingProbe final : public EffectBase {
 public:
  explicit SchedulingProbe(std::atomic<int>* real_time_updates)
      : EffectBase({{SeatZone::SeatFrontLeft, 1.0F}}, 1.0F, 1.0F, 1.0F),
        real_time_updates_(real_time_updates) {}
  std::string_view name() const override { return "probe"; }
  void update(const telemetry::CarState&, DeferredWork&) override {
    *real_time_updates_ += platform::testing::this_thread_in_real_time_class() ? 1 : -1000;
  }
  void reset() override {}
  float sample() override { return 0.0F; }
  OscillatorState oscillator_state() const override { return {}; }

 private:
  std::atomic<int>* real_time_updates_;
};

// The audio callback waits for the effect list while the effects thread holds it: preempted by
// the game's threads there, the effects thread would keep the callback past its deadline.
TEST_F(EffectManagerTest, TheEffectsThreadRunsInARealTimeClassWhereThatIsGranted) {
  if (!platform::testing::real_time_granted_here())
    GTEST_SKIP() << "this process may not take a real-time class";

  const auto manager = make();
  std::atomic<int> real_time_updates = 0;
  EffectList list;
  list.push_back(std::make_unique<SchedulingProbe>(&real_time_updates));
  ASSERT_TRUE(manager->replace_effects(std::move(list), std::nullopt).has_value());
  broadcast_.send(telemetry::CarState{});
  // eventually returns after the first update; a value of 1 then means that update ran in a
  // real-time class.
  EXPECT_TRUE(eventually([&] { return real_time_updates != 0; }));
  EXPECT_EQ(real_time_updates, 1);
}

TEST_F(EffectManagerTest, SessionStartSetsTheGameAndReloadsAStoredBuiltInSet) {
  // Stored gains are percentages: seat 50 and backrest 100 become 0.5 and 1.0, each scaled by the
  // effect's own relative gain, as the loop below checks.
  write_settings(R"({"effectSetName":"INTERNAL:COMPETITIVE","gain":{"seat":50,"backrest":100}})");
  const auto manager = make();
  // Starting the session stores the game. Because the settings name a built-in set in exact upper
  // case, it also swaps in that set's five effects.
  broadcast_.send(telemetry::StartSession{{Game::IRacing, 0}});
  ASSERT_TRUE(eventually([&] { return effect_count(*manager) == 5; }));
  EXPECT_EQ(game_->get(), Game::IRacing);
  {
    std::lock_guard lock(manager->effects()->mutex);
    for (const auto& effect : manager->effects()->effects) {
      const float relative = effect->relative_gain();
      EXPECT_EQ(effect->gains(), (EffectGains{0.5F * relative, 1.0F * relative})) << effect->name();
    }
  }
  broadcast_.send(telemetry::StopSession{});
  // Stopping clears the game slot. Analytics records Start_End and then Game_End, both with
  // Some(IRacing).
  ASSERT_TRUE(eventually([&] { return analytics_->recorded().size() == 2; }));
  EXPECT_FALSE(game_->has_value());
  EXPECT_EQ(analytics_->recorded(),
            (std::vector<std::pair<std::string, std::string>>{{"Start_End", "Some(IRacing)"},
                                                              {"Game_End", "Some(IRacing)"}}));
}

TEST_F(EffectManagerTest, SessionStartKeepsTheListForCustomNamesAndUnreadableSettings) {
  // Every case keeps the list: a lowercase name, a trailing space, a custom name, a fractional
  // gain, text that is not JSON, and no file at all.
  for (const std::string& settings : std::vector<std::string>{
           R"({"effectSetName":"internal:immersive","gain":{"seat":50,"backrest":50}})",
           R"({"effectSetName":"INTERNAL:IMMERSIVE ","gain":{"seat":50,"backrest":50}})",
           R"({"effectSetName":"My preset","gain":{"seat":50,"backrest":50}})",
           R"({"effectSetName":"INTERNAL:IMMERSIVE","gain":{"seat":50.5,"backrest":50}})",
           std::string("not json"), std::string()}) {
    SCOPED_TRACE(settings);
    // Each case gets a fresh manager, but the journal and the game slot are fixture members, so
    // they are cleared per case.
    journal_.clear();
    if (settings.empty()) {
      std::filesystem::remove(settings_file_);
    } else {
      write_settings(settings);
    }
    const auto manager = make();
    use_journal_effects(*manager);
    broadcast_.send(telemetry::StartSession{{Game::AssettoCorsa, 0}});
    broadcast_.send(telemetry::CarState{});
    // The car state after the start still reaches the journal effects: the list was kept.
    ASSERT_TRUE(eventually([&] { return journal(*manager).size() == 2; }));
    EXPECT_EQ(effect_count(*manager), 2u);
    EXPECT_EQ(game_->get(), Game::AssettoCorsa);
    game_->clear();
  }
}

TEST_F(EffectManagerTest, AClosedBroadcastEndsTheEffectsThread) {
  logging::testing::LogCapture log("app_lib::effects::effect_manager");
  // A private broadcast whose only sender can be destroyed, while the fixture's broadcast stays
  // open.
  auto sender = concurrency::Broadcast<telemetry::TelemetryMessage>::create(16);
  auto manager = std::make_unique<EffectManager>(kSeat, host_, platform::OutputDevice{"x"}, kConfig,
                                                 app_, sender.subscribe());
  { auto gone = std::move(sender); }
  EXPECT_TRUE(eventually([&] { return log.count("Error receiving telemetry: Closed") > 0; }));
  // Waiting and then counting again checks that the closed channel is reported once, not in a
  // loop.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(log.count("Error receiving telemetry: Closed"), 1u);
}

// A log sink that stands for a terminal nobody reads: each write blocks until the test lets it go.
class StalledTerminal final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Set once a write has begun and just before it blocks, so the test knows the logging thread is
  // stuck inside the sink.
  bool writing() {
    std::lock_guard lock(state_mutex_);
    return writing_;
  }
  void let_go() {
    std::lock_guard lock(state_mutex_);
    released_ = true;
    wake_.notify_all();
  }

 protected:
  // base_sink calls this under its own mutex, so while one write waits, every other write through
  // this sink waits too. The wait lasts until let_go sets released_.
  void sink_it_(const spdlog::details::log_msg&) override {
    std::unique_lock lock(state_mutex_);
    writing_ = true;
    wake_.wait(lock, [this] { return released_; });
  }
  void flush_() override {}

 private:
  std::mutex state_mutex_;
  std::condition_variable wake_;
  bool writing_ = false;
  bool released_ = false;
};

TEST_F(EffectManagerTest, AGearShiftLogLineIsWrittenWithTheEffectListUnlocked) {
  auto manager = make();  // the immersive set holds a gear shift
  // The capture keeps the gear shift logger's lines out of normal output; the stalled sink is then
  // added to that same logger.
  logging::testing::LogCapture quiet("app_lib::effects::gear_shift");
  const auto logger = logging::get("app_lib::effects::gear_shift");
  const auto terminal = std::make_shared<StalledTerminal>();
  logger->sinks().push_back(terminal);
  telemetry::CarState state;
  // Gear 2 from the initial state counts as a shift, so the effects thread writes a log line into
  // the stalled sink.
  state.gear = 2;
  broadcast_.send(state);

  const bool stalled = eventually([&] { return terminal->writing(); });
  // The audio callback takes this lock every frame: it must be free while the line waits.
  const bool list_free = manager->effects()->mutex.try_lock();
  if (list_free) manager->effects()->mutex.unlock();
  // The sink is let go before the manager is destroyed, because destroying it joins the effects
  // thread, which would otherwise wait on the sink forever.
  terminal->let_go();
  manager.reset();  // the effects thread is joined: nobody logs through the sink any more
  std::erase(logger->sinks(), terminal);
  // The assertions come last, so a failure cannot return early and leave the thread blocked or the
  // sink attached.
  ASSERT_TRUE(stalled);
  EXPECT_TRUE(list_free);
}

// An effect whose update fails, as a broken invariant inside an effect would.
class ThrowingEffect final : public EffectBase {
 public:
  ThrowingEffect() : EffectBase({}, 1.0F, 1.0F, 1.0F) {}
  std::string_view name() const override { return "throwing"; }
  void update(const telemetry::CarState&, DeferredWork&) override {
    throw std::runtime_error("effect update failed");
  }
  void reset() override {}
  float sample() override { return 0.0F; }
  OscillatorState oscillator_state() const override { return {}; }
};

// A host whose stream construction fails by throwing instead of returning an error.
class ThrowingHost final : public platform::AudioHost {
 public:
  // The device queries report no devices and the default config; only stream building matters to
  // the test.
  std::expected<std::size_t, std::string> output_device_count() override { return 0; }
  std::expected<std::string, std::string> output_device_name(std::size_t) override { return ""; }
  std::expected<OutputConfig, std::string> default_output_config(std::size_t) override {
    return kConfig;
  }
  std::expected<std::unique_ptr<platform::OutputStream>, std::string> build_output_stream(
      const platform::OutputDevice&, const platform::StreamConfig&, SampleFormat,
      platform::DataCallback, platform::ErrorCallback) override {
    throw std::runtime_error("backend failed");
  }
};

TEST_F(EffectManagerTest, WhatEscapesTheEffectsOrTheStreamThreadIsReportedAndTheProcessGoesOn) {
  // Collects exceptions that escape a thread, each with the thread's name and message.
  concurrency::testing::PanicRecorder recorder;
  logging::testing::LogCapture panic_log("panic");
  {
    const auto manager = make();
    EffectList list;
    list.push_back(std::make_unique<ThrowingEffect>());
    ASSERT_TRUE(manager->replace_effects(std::move(list), std::nullopt).has_value());
    broadcast_.send(telemetry::CarState{});
    // The exception thrown by update leaves the effects thread and is recorded as one panic from
    // "effects", and the test process keeps running.
    ASSERT_TRUE(eventually([&] { return recorder.panics().size() == 1; }));
    EXPECT_EQ(recorder.panics()[0].thread, "effects");
    EXPECT_EQ(recorder.panics()[0].message, "effect update failed");
  }
  {
    EffectManager manager(kSeat, std::make_shared<ThrowingHost>(), platform::OutputDevice{"x"},
                          kConfig, app_, broadcast_.subscribe());
    // The host's throw becomes a StreamFailed error for the caller and is also recorded as a panic
    // of a thread named "output stream".
    const auto started = manager.start_playback(kSeat);
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().kind, PlaybackError::Kind::StreamFailed);
    EXPECT_FALSE(manager.playing());
    ASSERT_TRUE(eventually([&] { return recorder.panics().size() == 2; }));
    EXPECT_EQ(recorder.panics()[1].thread, "output stream");
    EXPECT_EQ(recorder.panics()[1].message, "backend failed");
  }
}

}  // namespace
}  // namespace effects
