#include "shell_gtk/event_queue.hpp"

#include <algorithm>
#include <utility>

namespace shell_gtk {
namespace {
constexpr std::string_view kCarState = "car_state";
}

bool EventQueue::push(std::string_view name, std::string payload) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (name == kCarState) {
    const auto waiting =
        std::ranges::find_if(pending_, [](const Event& event) { return event.name == kCarState; });
    if (waiting != pending_.end()) {
      waiting->payload = std::move(payload);
      return false;
    }
  }
  pending_.push_back({std::string(name), std::move(payload)});
  return pending_.size() == 1;
}

std::vector<EventQueue::Event> EventQueue::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(pending_, {});
}

void EventQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  pending_.clear();
}

}  // namespace shell_gtk
