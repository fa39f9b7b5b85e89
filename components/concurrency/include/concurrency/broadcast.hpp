#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

#include "concurrency/outcomes.hpp"
#include "concurrency/stop_wait.hpp"

namespace concurrency {

// A many-to-many channel with a fixed capacity. Every receiver sees every message sent after it
// subscribed, in order; one that falls more than `capacity` messages behind loses the oldest and
// learns how many at its next receive. Senders never wait.
template <typename T>
class Broadcast {
  struct State {
    explicit State(std::size_t cap) : capacity(cap), ring(cap) {}
    std::mutex mutex;
    std::condition_variable_any arrived;
    const std::size_t capacity;
    std::vector<std::optional<T>> ring;
    std::uint64_t next_seq = 0;  // sequence number of the next message sent
    std::size_t senders = 0;
    std::size_t receivers = 0;

    std::uint64_t oldest_seq() const { return next_seq > capacity ? next_seq - capacity : 0; }
  };

 public:
  using Received = std::variant<T, Lagged, Closed>;
  using Polled = std::variant<T, Lagged, Closed, Empty>;

  class Receiver;

  class Sender {
   public:
    Sender(const Sender& other) : state_(other.state_) { add_sender(); }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) state_->arrived.notify_all();
    }

    // Sends to every current receiver and returns how many there were; with none, the message
    // is dropped.
    std::size_t send(T message) const {
      std::lock_guard lock(state_->mutex);
      if (state_->receivers == 0) return 0;
      state_->ring[state_->next_seq % state_->capacity] = std::move(message);
      ++state_->next_seq;
      state_->arrived.notify_all();
      return state_->receivers;
    }

    Receiver subscribe() const { return Receiver(state_); }

    std::size_t receiver_count() const {
      std::lock_guard lock(state_->mutex);
      return state_->receivers;
    }

   private:
    friend class Broadcast;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) { add_sender(); }
    void add_sender() {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&& other) noexcept = default;
    // Assigning over a live subscription ends it, as destroying it would.
    Receiver& operator=(Receiver&& other) noexcept {
      if (this != &other) {
        Receiver ended(std::move(*this));
        state_ = std::move(other.state_);
        cursor_ = other.cursor_;
      }
      return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      --state_->receivers;
    }

    // Waits for the next message.
    Received recv() {
      std::unique_lock lock(state_->mutex);
      state_->arrived.wait(lock, [&] { return ready(); });
      return narrow(take(lock));
    }

    // Waits at most `timeout`; Empty when nothing came.
    template <typename Rep, typename Period>
    Polled recv_for(std::chrono::duration<Rep, Period> timeout) {
      std::unique_lock lock(state_->mutex);
      if (!state_->arrived.wait_for(lock, timeout, [&] { return ready(); })) return Empty{};
      return take(lock);
    }

    // Waits for the next message until `stop` is requested: Empty when the request came first.
    // On Windows the request is seen within `windows_slice` (see stop_wait.hpp).
    Polled recv(std::stop_token stop, std::chrono::milliseconds windows_slice) {
      std::unique_lock lock(state_->mutex);
      if (!concurrency::wait(
              state_->arrived, lock, std::move(stop), [&] { return ready(); }, windows_slice)) {
        return Empty{};
      }
      return take(lock);
    }

    // Never waits.
    Polled try_recv() {
      std::unique_lock lock(state_->mutex);
      if (!ready()) return Empty{};
      return take(lock);
    }

   private:
    friend class Sender;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {
      std::lock_guard lock(state_->mutex);
      ++state_->receivers;
      cursor_ = state_->next_seq;
    }

    bool ready() const { return cursor_ < state_->next_seq || state_->senders == 0; }

    Polled take(std::unique_lock<std::mutex>&) {
      const std::uint64_t oldest = state_->oldest_seq();
      if (cursor_ < oldest) {
        const std::uint64_t lost = oldest - cursor_;
        cursor_ = oldest;
        return Lagged{lost};
      }
      if (cursor_ < state_->next_seq) {
        return *state_->ring[cursor_++ % state_->capacity];
      }
      return Closed{};
    }

    static Received narrow(Polled polled) {
      if (auto* message = std::get_if<T>(&polled)) return std::move(*message);
      if (auto* lagged = std::get_if<Lagged>(&polled)) return *lagged;
      return Closed{};
    }

    std::shared_ptr<State> state_;
    std::uint64_t cursor_ = 0;
  };

  // A new channel; subscribe through the sender.
  static Sender create(std::size_t capacity) { return Sender(std::make_shared<State>(capacity)); }
};

}  // namespace concurrency
