#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shell_gtk {

// Events waiting for the main loop, in the order they were emitted. Senders on any thread only
// take a short lock. While the main loop is busy, only the newest pending "car_state" is kept (in
// the place of the first one still waiting), so a stalled page never piles up telemetry.
class EventQueue {
 public:
  struct Event {
    std::string name;
    std::string payload;  // JSON text
    bool operator==(const Event&) const = default;
  };

  // Queues an event. True when the queue was empty and the caller must wake the main loop; false
  // when a wake-up is already due or the queue is closed (the event is then dropped).
  bool push(std::string_view name, std::string payload);

  // Everything pending, oldest first; the queue is empty afterwards.
  std::vector<Event> take_all();

  // From now on every push is dropped (the window is gone).
  void close();

 private:
  std::mutex mutex_;
  std::vector<Event> pending_;
  bool closed_ = false;
};

}  // namespace shell_gtk
