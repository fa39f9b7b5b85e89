#pragma once

// Runs the real command table against a temporary Documents folder, with the shell's fakes for
// events and dialogs, and gives tests the files, events and printed lines that a call left behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/shared_states.hpp"
#include "commands/commands.hpp"
#include "concurrency/testing/eventually.hpp"
#include "platform/testing/file_text.hpp"
#include "shell/testing/recording_event_sink.hpp"
#include "shell/testing/scripted_dialog_service.hpp"
#include "telemetry/provider.hpp"

namespace commands::testing {

using namespace std::chrono_literals;
using Json = nlohmann::json;
// A command's answer compared by value.
using Answer = std::expected<Json, Json>;
// Relative path (generic separators) to content; folders end in "/" and have no content.
using FileTree = std::map<std::string, std::string>;

// The shell's command table: keeps each handler and calls it as the page would.
class CommandTable final : public shell::CommandRegistry {
 public:
  void add(std::string name, shell::CommandHandler handler) override {
    EXPECT_TRUE(handlers_.emplace(std::move(name), std::move(handler)).second);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [name, handler] : handlers_) out.push_back(name);
    return out;
  }
  // Calls the command and waits for its one answer, as values: key order aside.
  Answer call(const std::string& name, const Json& arguments = Json::object()) {
    const auto answer = call_ordered(name, arguments);
    if (!answer) return std::unexpected(Json(answer.error()));
    return Json(*answer);
  }
  // The answer as the page receives it, objects with their keys in order.
  shell::CommandResult call_ordered(const std::string& name,
                                    const Json& arguments = Json::object()) {
    auto promise = std::make_shared<std::promise<shell::CommandResult>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    auto future = promise->get_future();
    handlers_.at(name)(arguments, [promise, answers](shell::CommandResult result) {
      if (answers->fetch_add(1) == 0) {
        promise->set_value(std::move(result));
      } else {
        ADD_FAILURE() << "a command answered twice";
      }
    });
    if (future.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << name << " never answered";
      return std::unexpected(Json("no answer"));
    }
    return future.get();
  }

 private:
  std::map<std::string, shell::CommandHandler> handlers_;
};

// A stream that several threads may write while a test reads it.
class LockedStream {
 public:
  std::ostream& stream() { return stream_; }
  std::string text() const {
    std::lock_guard lock(buffer_.mutex);
    return buffer_.str();
  }

 private:
  struct Buffer final : std::stringbuf {
    mutable std::recursive_mutex mutex;
    int sync() override { return 0; }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      std::lock_guard lock(mutex);
      return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
      std::lock_guard lock(mutex);
      return std::stringbuf::overflow(c);
    }
  };
  mutable Buffer buffer_;
  std::ostream stream_{&buffer_};
};

using platform::testing::read_file;

// Waits until car states reach `telemetry`, a new subscriber: the session's start has gone out
// before them, so a recorder started now cannot see it and begin a new file there.
inline bool car_states_flow(telemetry::TelemetryProvider::Receiver telemetry) {
  return concurrency::testing::eventually([&] {
    const auto polled = telemetry.recv_for(std::chrono::milliseconds(10));
    const auto* message = std::get_if<telemetry::TelemetryMessage>(&polled);
    return message != nullptr && std::holds_alternative<telemetry::CarState>(*message);
  });
}

// The one effect of the preset "Night", and the preset as its file holds it.
inline const std::string kNightEffect =
    R"({"effectName":"abs","activeZones":[{"zoneName":"seatFrontLeft","amplitude":0.5}],)"
    R"("relativeGain":1.0,"customizations":{"k":"0.50"}})";
inline const std::string kNight =
    R"({"profileName":"Night","version":2,"author":"Me","game":"F1 24","tags":["wet"],)"
    R"("isFavourite":true,"effectSets":[)" +
    kNightEffect + "]}";

// The effect set "Track" as its file in the config folder holds it: one effect on one zone.
inline constexpr std::string_view kTrackList =
    R"([{"effectName":"abs","activeZones":[{"zoneName":"seatFrontLeft","amplitude":0.25}],)"
    R"("relativeGain":1.0,"customizations":null}])";

inline void write_file(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Every file and folder under `root`.
inline FileTree tree_of(const std::filesystem::path& root) {
  FileTree tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      tree[relative + "/"] = "";
    } else {
      tree[relative] = read_file(entry.path());
    }
  }
  return tree;
}

// One program as the commands see it: a Documents folder of its own (XDG_DOCUMENTS_DIR), the
// shared slots made at start, and fakes for the shell.
class Harness {
 public:
  explicit Harness(bool set_up = true, std::string product_name = std::string(app::kProductName)) {
    static std::atomic<int> counter{0};
    documents_ =
        std::filesystem::temp_directory_path() /
        ("drevane-commands-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(documents_);
    std::filesystem::create_directories(config());
    ::setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);

    registry_.manage(std::make_shared<app::AppStateSlot>(app::AppState{set_up}));
    registry_.manage(std::make_shared<app::ReplayControllerSlot>());
    registry_.manage(std::make_shared<app::TelemetryProviderSlot>());
    registry_.manage(sample_rate);
    registry_.manage(manager);
    registry_.manage(seat);
    registry_.manage(game);
    register_commands(
        table,
        Environment{registry_, events, *dialogs_, out_.stream(), err_.stream(),
                    [this](const std::filesystem::path& path) -> std::expected<void, std::string> {
                      opened.push_back(path);
                      return {};
                    },
                    std::move(product_name)});
  }
  ~Harness() {
    dialogs_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(documents_, ignored);
    ::unsetenv("XDG_DOCUMENTS_DIR");
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  std::filesystem::path documents() const { return documents_; }
  std::filesystem::path data() const { return documents_ / app::kProductName; }
  std::filesystem::path config() const { return data() / "config"; }

  void write_config(const FileTree& files) const {
    for (const auto& [name, content] : files) {
      if (name.ends_with("/")) {
        std::filesystem::create_directories(config() / name);
      } else {
        write_file(config() / name, content);
      }
    }
  }
  FileTree config_tree() const { return tree_of(config()); }

  template <typename T>
  void manage(std::shared_ptr<T> value) {
    ASSERT_TRUE(registry_.manage(std::move(value)));
  }
  void finish_set_up() { registry_.state<app::AppStateSlot>()->put(app::AppState{true}); }

  shell::testing::ScriptedDialogService& dialogs() { return *dialogs_; }
  // Waits for every dialog callback to end; no dialog may be opened afterwards.
  void finish_dialogs() { dialogs_.reset(); }
  std::string out() const { return out_.text(); }
  std::string err() const { return err_.text(); }

  CommandTable table;
  shell::testing::RecordingEventSink events;
  std::vector<std::filesystem::path> opened;
  std::shared_ptr<app::SampleRateSlot> sample_rate = std::make_shared<app::SampleRateSlot>();
  std::shared_ptr<app::EffectManagerSlot> manager = std::make_shared<app::EffectManagerSlot>();
  std::shared_ptr<app::SeatSlot> seat = std::make_shared<app::SeatSlot>();
  std::shared_ptr<app::GameSlot> game = std::make_shared<app::GameSlot>();

 private:
  std::filesystem::path documents_;
  app::StateRegistry registry_;
  std::unique_ptr<shell::testing::ScriptedDialogService> dialogs_ =
      std::make_unique<shell::testing::ScriptedDialogService>();
  LockedStream out_;
  LockedStream err_;
};

// A rejection with a text, as the page sees it.
inline Answer rejected(std::string_view text) { return std::unexpected(Json(std::string(text))); }

}  // namespace commands::testing
