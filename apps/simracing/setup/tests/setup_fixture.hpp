#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analytics/analytics.hpp"
#include "app/paths.hpp"
#include "app/shared_states.hpp"
#include "app/state_registry.hpp"
#include "board/testing/fake_hid_transport.hpp"
#include "platform/testing/file_text.hpp"
#include "platform/testing/scripted_audio_host.hpp"
#include "setup/setup_context.hpp"
#include "shell/testing/fake_app_handle.hpp"

namespace setup::testing {

namespace fs = std::filesystem;

inline constexpr const char* kSeatDeviceName = "Brannoc Seat 8ch";

// Keeps every usage event in order.
class RecordingAnalytics final : public analytics::Analytics {
 public:
  struct Event {
    std::string name;
    Properties properties;
    bool operator==(const Event&) const = default;
  };
  void track(std::string_view event, const Properties& properties) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), properties});
  }
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// Sets or unsets an environment variable for one test. Tests set them before any thread of
// theirs runs.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

inline platform::testing::ScriptedAudioHost::Device seat_device(std::uint16_t channels = 8) {
  return {kSeatDeviceName,
          platform::OutputConfig{channels, 48000, platform::SampleFormat::F32, std::nullopt}};
}

using platform::testing::read_file;

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The files of a folder by name (not recursive), with their bytes.
inline std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

// The threads of this process.
inline std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A temporary Documents folder, the seven slots of the program's start, a scripted seat, a fake
// board and recording sinks: everything run_setup needs, with nothing live.
class SetupFixture : public ::testing::Test {
 protected:
  SetupFixture()
      : documents_(fs::temp_directory_path() / ("drevane-setup-test-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(++fixture_count()))),
        documents_env_("XDG_DOCUMENTS_DIR", documents_.c_str()),
        reset_env_("BRANNOC_DEBUG_EFFECT_RESET", nullptr),
        legacy_env_("BRANNOC_LEGACY_BOARD", nullptr) {
    fs::remove_all(documents_);
    fs::create_directories(documents_);
    register_start_slots();
    host_ = std::make_shared<platform::testing::ScriptedAudioHost>(
        std::vector<platform::testing::ScriptedAudioHost::Device>{seat_device()});
    hid_ = std::make_shared<board::testing::FakeHidTransport>();
    hid_->set_devices({{0x1FC9, 0x832B}});

    context_.app = app_.get();
    context_.analytics = analytics_;
    context_.audio_host = [host = host_]() {
      return std::expected<std::shared_ptr<platform::AudioHost>, std::string>(host);
    };
    context_.hid = hid_;
    context_.live_sources = [] {
      return std::vector<std::unique_ptr<telemetry::TelemetrySource>>{};
    };
    context_.folders = DataFolders::of_product();
    context_.out = &out_;
    context_.err = &err_;
  }
  ~SetupFixture() override {
    // The registry's provider and effect manager stop their threads before the folder goes.
    app_.reset();
    std::error_code ignored;
    fs::remove_all(documents_, ignored);
  }

  // Starts over as a new program would: fresh slots, the files as they are.
  void StartAgain() {
    app_ = std::make_unique<shell::testing::FakeAppHandle>();
    register_start_slots();
    context_.app = app_.get();
  }

  // Starts over as a new program would: fresh slots, the same Documents folder emptied.
  void TearDownForAnotherStart() {
    StartAgain();
    fs::remove_all(documents_);
    fs::create_directories(documents_);
  }

  app::StateRegistry& registry() const { return app_->registry; }
  shell::testing::RecordingEventSink& events() const { return app_->sink; }

  void register_start_slots() {
    registry().manage(std::make_shared<app::AppStateSlot>(app::AppState{}));
    registry().manage(std::make_shared<app::ReplayControllerSlot>());
    registry().manage(std::make_shared<app::TelemetryProviderSlot>());
    registry().manage(std::make_shared<app::SampleRateSlot>());
    registry().manage(std::make_shared<app::EffectManagerSlot>());
    registry().manage(std::make_shared<app::SeatSlot>());
    registry().manage(std::make_shared<app::GameSlot>());
  }

  fs::path config() const { return documents_ / app::kProductName / "config"; }
  fs::path telemetry_folder() const { return documents_ / app::kProductName / "telemetry"; }
  app::AppState app_state() const {
    return app_->registry.state<app::AppStateSlot>()->get().value_or(app::AppState{});
  }

  static int& fixture_count() {
    static int count = 0;
    return count;
  }

  fs::path documents_;
  ScopedEnv documents_env_;
  ScopedEnv reset_env_;
  ScopedEnv legacy_env_;
  std::unique_ptr<shell::testing::FakeAppHandle> app_ =
      std::make_unique<shell::testing::FakeAppHandle>();
  std::shared_ptr<platform::testing::ScriptedAudioHost> host_;
  std::shared_ptr<board::testing::FakeHidTransport> hid_;
  std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
  // Read only once the threads that print have stopped.
  std::ostringstream out_;
  std::ostringstream err_;
  SetupContext context_;
};

}  // namespace setup::testing
