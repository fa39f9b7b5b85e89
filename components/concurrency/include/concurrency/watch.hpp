#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace concurrency {

// Holds the latest value and a version that grows with every send. Receivers ask for the value
// at any time and may wait for a version newer than the one they last saw.
template <typename T>
class Watch {
  struct State {
    explicit State(T initial) : value(std::move(initial)) {}
    std::mutex mutex;
    std::condition_variable changed;
    T value;
    std::uint64_t version = 0;
    bool sender_alive = true;
  };

 public:
  enum class Wait { Changed, TimedOut, Closed };

  class Receiver {
   public:
    // The current value; marks it seen.
    T borrow_and_mark() {
      std::lock_guard lock(state_->mutex);
      seen_ = state_->version;
      return state_->value;
    }
    T borrow() const {
      std::lock_guard lock(state_->mutex);
      return state_->value;
    }
    bool has_changed() const {
      std::lock_guard lock(state_->mutex);
      return state_->version != seen_;
    }
    // Waits until a value newer than the last one marked seen is there, or the sender is gone.
    template <typename Rep, typename Period>
    Wait changed_for(std::chrono::duration<Rep, Period> timeout) {
      std::unique_lock lock(state_->mutex);
      const bool woke = state_->changed.wait_for(
          lock, timeout, [&] { return state_->version != seen_ || !state_->sender_alive; });
      if (!woke) return Wait::TimedOut;
      if (state_->version != seen_) return Wait::Changed;
      return Wait::Closed;
    }

   private:
    friend class Watch;
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {
      std::lock_guard lock(state_->mutex);
      seen_ = state_->version;
    }
    std::shared_ptr<State> state_;
    std::uint64_t seen_ = 0;
  };

  class Sender {
   public:
    Sender(Sender&&) noexcept = default;
    // Assigning over a live sender ends it, as destroying it would: its receivers see Closed.
    Sender& operator=(Sender&& other) noexcept {
      if (this != &other) {
        Sender ended(std::move(*this));
        state_ = std::move(other.state_);
      }
      return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() {
      if (!state_) return;
      std::lock_guard lock(state_->mutex);
      state_->sender_alive = false;
      state_->changed.notify_all();
    }
    void send(T value) const {
      std::lock_guard lock(state_->mutex);
      state_->value = std::move(value);
      ++state_->version;
      state_->changed.notify_all();
    }
    Receiver subscribe() const { return Receiver(state_); }

   private:
    friend class Watch;
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  static std::pair<Sender, Receiver> create(T initial) {
    auto state = std::make_shared<State>(std::move(initial));
    return {Sender(state), Receiver(state)};
  }
};

}  // namespace concurrency
