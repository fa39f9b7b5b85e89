/*
 * Collects log lines and delayed actions during an update, then hands them to the logger and the
 * scheduler in flush, counting what did not fit. reserve sets the capacity; run_after never grows
 * the action list. flush empties both lists but keeps their capacity.
 */
#include "effects/deferred_work.hpp"

#include "logging/targets.hpp"

namespace effects {

void DeferredWork::reserve(std::size_t effects) {
  lines_.reserve(effects);
  actions_.reserve(effects);
}

// Checks the free capacity of both lists; for example, capacity 8 with 6 used leaves room for 2.
bool DeferredWork::has_room_for(std::size_t effects) const {
  return lines_.capacity() - lines_.size() >= effects &&
         actions_.capacity() - actions_.size() >= effects;
}

void DeferredWork::run_after(std::chrono::milliseconds delay,
                             std::shared_ptr<DelayedAction> action) {
  if (actions_.size() == actions_.capacity()) {
    ++dropped_;
    return;
  }
  actions_.push_back({delay, std::move(action)});
}

void DeferredWork::flush(Scheduler& scheduler) {
  for (Line& line : lines_) {
    line.target->logger().log(line.level, "{}", std::string_view(line.text.data(), line.length));
  }
  lines_.clear();
  for (Action& action : actions_) {
    scheduler.run_after(action.delay, [run = std::move(action.action)] { run->run(); });
  }
  actions_.clear();
  if (dropped_ > 0) {
    logging::targets::effect_manager->warn(
        "{} log lines or delayed actions of an update did not fit and were dropped", dropped_);
    dropped_ = 0;
  }
}

}  // namespace effects
