#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>
#include <variant>

#include "concurrency/outcomes.hpp"
#include "concurrency/stop_wait.hpp"

namespace concurrency {

// An unbounded many-to-one queue. The receiver tells "empty for now" from "every sender gone".
template <typename T>
class Channel {
  struct State {
    std::mutex mutex;
    std::condition_variable_any arrived;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
  };

 public:
  using Received = std::variant<T, Closed>;
  using Polled = std::variant<T, Closed, Empty>;

  class Sender {
   public:
    Sender(const Sender& other) : state_(other.state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) state_->arrived.notify_all();
    }

    // False when the receiver is gone (the message is dropped).
    bool send(T message) const {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(message));
      state_->arrived.notify_one();
      return true;
    }

    // True once the receiver is gone: nobody reads what is sent any more.
    bool receiver_gone() const {
      std::lock_guard lock(state_->mutex);
      return !state_->receiver_alive;
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
      state_->senders = 1;
    }
    std::shared_ptr<State> state_;
  };

  class Receiver {
   public:
    Receiver(Receiver&&) noexcept = default;
    // Assigning over a live receiver drops it, as destroying it would: its senders learn it is
    // gone.
    Receiver& operator=(Receiver&& other) noexcept {
      if (this != &other) {
        Receiver dropped(std::move(*this));
        state_ = std::move(other.state_);
      }
      return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
      if (!state_) return;
      std::deque<T> dropped;
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
    }

    Received recv() {
      std::unique_lock lock(state_->mutex);
      state_->arrived.wait(lock, [&] { return ready(); });
      if (state_->queue.empty()) return Closed{};
      return pop();
    }

    template <typename Rep, typename Period>
    Polled recv_for(std::chrono::duration<Rep, Period> timeout) {
      std::unique_lock lock(state_->mutex);
      if (!state_->arrived.wait_for(lock, timeout, [&] { return ready(); })) return Empty{};
      if (state_->queue.empty()) return Closed{};
      return pop();
    }

    // Waits for the next message until `stop` is requested: Empty when the request came first.
    // On Windows the request is seen within `windows_slice` (see stop_wait.hpp).
    Polled recv(std::stop_token stop, std::chrono::milliseconds windows_slice) {
      std::unique_lock lock(state_->mutex);
      if (!concurrency::wait(
              state_->arrived, lock, std::move(stop), [&] { return ready(); }, windows_slice)) {
        return Empty{};
      }
      if (state_->queue.empty()) return Closed{};
      return pop();
    }

    Polled try_recv() {
      std::lock_guard lock(state_->mutex);
      if (!state_->queue.empty()) return pop();
      if (state_->senders == 0) return Closed{};
      return Empty{};
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool ready() const { return !state_->queue.empty() || state_->senders == 0; }
    T pop() {
      T value = std::move(state_->queue.front());
      state_->queue.pop_front();
      return value;
    }
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> create() {
    auto state = std::make_shared<State>();
    return {Sender(state), Receiver(state)};
  }
};

// A channel that carries at most one value.
template <typename T>
class Oneshot {
 public:
  using Sender = typename Channel<T>::Sender;
  using Receiver = typename Channel<T>::Receiver;
  static std::pair<Sender, Receiver> create() { return Channel<T>::create(); }
};

}  // namespace concurrency
