#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "effects/scheduler.hpp"
#include "logging/log.hpp"

namespace effects {

// Something an effect wants done later, off the effect-list lock (the gear shift's release).
class DelayedAction {
 public:
  virtual ~DelayedAction() = default;
  virtual void run() = 0;
};

// What effects ask for during an update that must wait until the effect-list lock is released:
// log lines and delayed actions. Writing to a terminal can block and scheduling allocates, and the
// audio callback waits for the list lock every frame; so an update only records here, into room
// reserved beforehand, and the thread that updated the effects emits everything after unlocking.
//
// Recording never allocates and never blocks. An effect records at most one log line and one
// action per update; `reserve` makes room for that many per effect. What does not fit is dropped
// and counted, and `flush` reports the count.
class DeferredWork {
 public:
  // The longest log text kept; a longer one is cut.
  static constexpr std::size_t kLineCapacity = 120;

  // Makes room for `effects` effects' worth of lines and actions. Allocates: never under the lock.
  void reserve(std::size_t effects);
  // Whether `effects` effects fit without growing.
  bool has_room_for(std::size_t effects) const;

  // Records `format` with `args` (fmt syntax) for `target` at `level`.
  template <typename... Args>
  void log(const logging::Target& target, spdlog::level::level_enum level,
           fmt::format_string<Args...> format, Args&&... args) {
    if (lines_.size() == lines_.capacity()) {
      ++dropped_;
      return;
    }
    Line& line = lines_.emplace_back();
    line.target = &target;
    line.level = level;
    const auto written =
        fmt::format_to_n(line.text.data(), line.text.size(), format, std::forward<Args>(args)...);
    line.length = std::min(written.size, line.text.size());
  }

  // Records `action` to run once `delay` has passed.
  void run_after(std::chrono::milliseconds delay, std::shared_ptr<DelayedAction> action);

  // Writes the recorded lines, then hands the actions to `scheduler`, each group in the order it
  // was recorded, and empties itself (the reserved room stays). Call after unlocking.
  void flush(Scheduler& scheduler);

 private:
  struct Line {
    const logging::Target* target = nullptr;
    spdlog::level::level_enum level = spdlog::level::info;
    std::array<char, kLineCapacity> text{};
    std::size_t length = 0;
  };
  struct Action {
    std::chrono::milliseconds delay{0};
    std::shared_ptr<DelayedAction> action;
  };

  std::vector<Line> lines_;
  std::vector<Action> actions_;
  std::size_t dropped_ = 0;
};

}  // namespace effects
