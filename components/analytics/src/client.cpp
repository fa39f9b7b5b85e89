/*
 * Implements the queued sender. `track` appends under `mutex_` and wakes the sender thread only
 * once a full batch is queued. `run` waits on `wake_` for the interval, a flush request or a full
 * batch, then calls `send_queued`, which cuts batches off the front, posts each with the mutex
 * released and puts a failed batch back at the front. Flushes are counted in rounds: `flush`
 * raises `flush_wanted_`, and `run` copies it before sending, then publishes `flush_done_` and
 * `last_round_ok_` and notifies `flushed_`. A flusher is therefore answered only by a round that
 * began after its request; `failing_` turns off the full-batch wake-up until a send succeeds.
 */
#include "analytics/client.hpp"

#include <ctime>
#include <nlohmann/json.hpp>
#include <utility>

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"
#include "logging/targets.hpp"

namespace analytics {
namespace {

logging::Target& log = logging::targets::app_lib_analytics;

// "2026-12-14T20:25:11.123Z"
std::string utc_text(std::chrono::system_clock::time_point time) {
  // Flooring to whole seconds keeps the millisecond remainder in 0..999 for times before the epoch
  // too; e.g. 11.123 s past a minute gives seconds ...11 and millis 123, so the text ends
  // ":11.123Z".
  const auto since_epoch = time.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count();
  const std::time_t whole = seconds.count();
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &whole);
#else
  gmtime_r(&whole, &parts);
#endif
  char text[40];
  const auto length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  char fraction[8];
  // ".123Z" plus its terminator is 6 bytes, within the 8 of `fraction`, because millis never
  // exceeds 999.
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
  return std::string(text, length) + fraction;
}

// A batch the service will never take: dropped instead of sent again.
bool refused_for_good(long status) {
  // 400 and 404 are dropped for good; 408, 429, every 5xx and every other status are kept and
  // tried again.
  return status >= 400 && status < 500 && status != 408 && status != 429;
}

}  // namespace

Client::Client(ClientConfig config)
    : config_(std::move(config)),
      sender_(concurrency::start_thread("analytics",
                                        [this](std::stop_token stop) { run(std::move(stop)); })) {}

Client::~Client() {
  // The stop request also reaches the stop token passed to `post_json`, so a request in flight
  // ends instead of running to its time-out. After the join no other thread touches `queue_`.
  sender_.request_stop();
  sender_.join();
  std::lock_guard lock(mutex_);
  if (!queue_.empty()) log->debug("{} usage events dropped unsent at exit", queue_.size());
}

void Client::track(std::string_view event, const Properties& properties) {
  // The event is built before the lock is taken, so its copies and the clock read do not hold up
  // the sender.
  Event entry{std::string(event), properties, std::chrono::system_clock::now()};
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(entry));
  // With the default `max_queued` of 1000, the 1001st event pushes out the oldest one and the
  // queue stays at 1000.
  if (queue_.size() > config_.max_queued) {
    queue_.pop_front();
    log->debug("usage event queue full: oldest event dropped");
  }
  // A smaller queue does not wake the sender: it waits for the interval or a flush.
  if (queue_.size() >= config_.batch_size) wake_.notify_all();
}

bool Client::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Round numbers grow by one per call, e.g. the first flush waits for `flush_done_` to reach 1.
  // The round is only completed by the sender, so a timed-out flush leaves it running and returns
  // false.
  const auto round = ++flush_wanted_;
  wake_.notify_all();
  const bool done = flushed_.wait_for(lock, limit, [&] { return flush_done_ >= round; });
  // True only when the round finished within `limit` and every batch in it was accepted; a refused
  // batch or a send failure makes it false.
  return done && last_round_ok_;
}

void Client::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    // While `failing_` is set, a full queue does not satisfy the predicate, so after a failure
    // only the interval, a flush or a stop wakes the thread.
    const bool woken = concurrency::wait_for(wake_, lock, stop, config_.send_interval, [&] {
      return flush_wanted_ > flush_done_ || (!failing_ && queue_.size() >= config_.batch_size);
    });
    // A stop ends the loop without a last send; what is queued stays for the destructor to count.
    if (stop.stop_requested()) return;
    // The round is read before sending, so a flush asked for while requests are in flight gets a
    // later round of its own.
    const auto round = flush_wanted_;
    // A full batch wakes the thread for full batches only; the interval and a flush send all.
    const bool everything = !woken || round > flush_done_;
    const bool ok = send_queued(lock, stop, everything ? 1 : config_.batch_size);
    if (round > flush_done_) {
      flush_done_ = round;
      last_round_ok_ = ok;
      flushed_.notify_all();
    }
  }
}

bool Client::send_queued(std::unique_lock<std::mutex>& lock, const std::stop_token& stop,
                         std::size_t at_least) {
  bool all_delivered = true;
  // E.g. 7 queued, `batch_size` 3: with `at_least` 3 it sends 3 and 3 and leaves 1; with
  // `at_least` 1 it also sends that last event alone.
  while (!queue_.empty() && queue_.size() >= at_least) {
    const auto count = std::min(queue_.size(), config_.batch_size);
    std::deque<Event> batch(std::make_move_iterator(queue_.begin()),
                            std::make_move_iterator(queue_.begin() + count));
    queue_.erase(queue_.begin(), queue_.begin() + count);

    // The lock is released for the request so `track` and `flush` stay fast while it runs; the
    // stop token lets the destructor cut it short.
    lock.unlock();
    const auto answer = net::post_json(config_.address, batch_body(batch), config_.limits, stop);
    lock.lock();

    const bool sent = answer && answer->status >= 200 && answer->status < 300;
    // A refused batch is dropped like a sent one and clears `failing_`, but it makes the result
    // false, so the flush that covered it reports failure.
    if (sent || (answer && refused_for_good(answer->status))) {
      if (!sent) log->warn("usage events refused by the service (status {})", answer->status);
      all_delivered = all_delivered && sent;
      failing_ = false;
      continue;
    }
    // Only the first failure of a streak is logged; later ones while `failing_` stays set are
    // silent.
    if (!failing_) {
      log->warn("usage events not sent: {}",
                answer ? "status " + std::to_string(answer->status) : answer.error());
    }
    failing_ = true;
    // The batch goes back in front, so the order of events is kept. Trimming then drops from the
    // front, the oldest events first. Returning stops the loop, so the rest waits for the next
    // interval or flush.
    queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()),
                  std::make_move_iterator(batch.end()));
    while (queue_.size() > config_.max_queued) queue_.pop_front();
    return false;
  }
  return all_delivered;
}

std::string Client::batch_body(const std::deque<Event>& batch) const {
  // `ordered_json` keeps the keys in insertion order: "key" then "events", and "name", "time",
  // "props" in each event.
  auto events = nlohmann::ordered_json::array();
  for (const auto& event : batch) {
    auto properties = nlohmann::ordered_json::object();
    // A repeated property key keeps its last value.
    for (const auto& [key, value] : event.properties) properties[key] = value;
    events.push_back(
        {{"name", event.name}, {"time", utc_text(event.time)}, {"props", std::move(properties)}});
  }
  const nlohmann::ordered_json body{{"key", config_.app_key}, {"events", std::move(events)}};
  // Compact output; the `replace` handler replaces invalid UTF-8 in names or values instead of
  // throwing.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace analytics
