#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell_gtk {

// Events waiting for the main loop, in the order they were emitted, for the events the page
// listens to: an event that no handler of the page waits for is dropped when it is emitted, so it
// costs the page nothing. Senders on any thread only take a short lock. While the main loop is
// busy, only the newest pending "car_state" is kept (in the place of the first one still waiting),
// so a stalled page never piles up telemetry.
class EventQueue {
 public:
  struct Event {
    std::string name;
    std::string payload;  // JSON text
    bool operator==(const Event&) const = default;
  };

  // The page has a handler for `name` (again: nothing changes), or none any more (what is
  // pending of it goes).
  void listen(std::string_view name);
  void unlisten(std::string_view name);
  // A new page has loaded: it listens to nothing yet, and what was pending for the old one goes.
  void forget_listeners();
  bool listened(std::string_view name);

  // Queues an event the page listens to. True when the queue was empty and the caller must wake
  // the main loop; false when a wake-up is already due, or the event is dropped (nobody listens,
  // or the queue is closed).
  bool push(std::string_view name, std::string payload);

  // Everything pending, oldest first; the queue is empty afterwards.
  std::vector<Event> take_all();

  // From now on every push is dropped (the window is gone).
  void close();

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> listened_;
  std::vector<Event> pending_;
  bool closed_ = false;
};

}  // namespace shell_gtk
