/*
 * Buffers events for the page and keeps only those whose name the page listens to. Every member
 * locks the same mutex, so pushes from any thread can run alongside the main thread's take_all.
 * push returns true only when the queue goes from empty to one event, so the caller wakes delivery
 * once per batch until take_all empties the queue. After close, nothing is queued again.
 */
#include "shell_gtk/event_queue.hpp"

#include <algorithm>
#include <utility>

namespace shell_gtk {
namespace {
constexpr std::string_view kCarState = "car_state";
}

void EventQueue::listen(std::string_view name) {
  std::lock_guard lock(mutex_);
  listened_.emplace(name);
}

void EventQueue::unlisten(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (const auto found = listened_.find(name); found != listened_.end()) listened_.erase(found);
  // Unlistening also drops that event's queued copies, so none is delivered after the page stopped
  // listening.
  std::erase_if(pending_, [name](const Event& event) { return event.name == name; });
}

void EventQueue::forget_listeners() {
  std::lock_guard lock(mutex_);
  listened_.clear();
  pending_.clear();
}

bool EventQueue::listened(std::string_view name) {
  std::lock_guard lock(mutex_);
  return listened_.contains(name);
}

bool EventQueue::push(std::string_view name, std::string payload) {
  std::lock_guard lock(mutex_);
  if (closed_ || !listened_.contains(name)) return false;
  // At most one car_state waits at a time. A newer payload overwrites the waiting one, and the
  // call returns false because a wake is already due for it.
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
