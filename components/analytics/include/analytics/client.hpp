#pragma once

// The client of the usage-event service. `track` only queues; one background thread sends the
// queue in batches as JSON to the service, at the latest every `send_interval`, at once when a
// batch is full or a flush is asked for. Events that could not be sent stay queued (the oldest
// are dropped beyond `max_queued`) and are tried again at the next interval; an answer 4xx other
// than 408 and 429 drops the batch, since sending it again cannot succeed. The app key and the
// address are never logged.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "analytics/analytics.hpp"
#include "net/http.hpp"

namespace analytics {

struct ClientConfig {
  std::string app_key;
  std::string address;  // where batches are posted
  std::size_t batch_size = 25;
  std::chrono::milliseconds send_interval{10'000};
  std::size_t max_queued = 1000;
  net::Limits limits{.connect = std::chrono::seconds(5),
                     .total = std::chrono::seconds(10),
                     .stall = std::chrono::seconds(10),
                     .max_body = 64u << 10};
};

class Client final : public Analytics {
 public:
  // Starts the sending thread.
  explicit Client(ClientConfig config);
  // Stops the thread, ending a request in flight; what is still queued is dropped.
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void track(std::string_view event, const Properties& properties) override;
  bool flush(std::chrono::milliseconds limit) override;

 private:
  struct Event {
    std::string name;
    Properties properties;
    std::chrono::system_clock::time_point time;
  };

  void run(std::stop_token stop);
  // Sends batches while at least `at_least` events are queued, until a send fails; unlocks
  // `lock` around each request. False when a batch could not be delivered.
  bool send_queued(std::unique_lock<std::mutex>& lock, const std::stop_token& stop,
                   std::size_t at_least);
  std::string batch_body(const std::deque<Event>& batch) const;

  const ClientConfig config_;
  std::mutex mutex_;
  std::condition_variable_any wake_;     // the sender: events, flush, stop
  std::condition_variable_any flushed_;  // flushers: a flush round ended
  std::deque<Event> queue_;
  std::uint64_t flush_wanted_ = 0;
  std::uint64_t flush_done_ = 0;
  bool last_round_ok_ = true;
  bool failing_ = false;  // the last send failed: wait for the interval before trying again
  std::jthread sender_;   // last: stopped and joined before the members above go
};

}  // namespace analytics
