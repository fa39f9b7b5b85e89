#include "concurrency/stop_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace concurrency {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Both forms of the wait, each given how long to wait from now.
struct Form {
  std::string name;
  std::function<bool(std::stop_token, Clock::duration)> wait;
};

const std::vector<Form> kForms{
    {"for a duration",
     [](std::stop_token stop, Clock::duration wait) { return wait_unless_stopped(stop, wait); }},
    {"until a time point",
     [](std::stop_token stop, Clock::duration wait) {
       return wait_unless_stopped(stop, Clock::now() + wait);
     }},
};

TEST(StopWait, WaitsTheWholeTimeWhenNothingStopsIt) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source source;
    const auto started = Clock::now();
    EXPECT_TRUE(form.wait(source.get_token(), 30ms));
    EXPECT_GE(Clock::now() - started, 30ms);
  }
}

TEST(StopWait, AStopRequestEndsALongWaitAtOnce) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source source;
    const auto started = Clock::now();
    auto waited = std::async(std::launch::async, form.wait, source.get_token(), 1h);
    std::this_thread::sleep_for(20ms);
    source.request_stop();
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready) << "the stop request woke nothing";
    EXPECT_FALSE(waited.get());
    EXPECT_LT(Clock::now() - started, 10s);
  }
}

TEST(StopWait, AnEarlierStopRequestOrAPastTimeDoesNotWait) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(form.wait(stopped.get_token(), 1h));
    std::stop_source running;
    EXPECT_TRUE(form.wait(running.get_token(), -1s));
  }
  EXPECT_TRUE(wait_unless_stopped(std::stop_token{}, 1ms)) << "a token with no source never stops";
}

// The waits on a condition variable: the three public ones (on Windows they wait in slices) and the
// sliced form itself, so that it runs natively too. `limit` is how long from now a timed form
// waits.
using Ready = std::function<bool()>;
struct CvForm {
  std::string name;
  bool timed;
  std::function<bool(std::condition_variable_any&, std::unique_lock<std::mutex>&, std::stop_token,
                     Clock::duration limit, Ready)>
      wait;
};

const std::vector<CvForm> kCvForms{
    {"wait", false,
     [](auto& cv, auto& lock, std::stop_token stop, Clock::duration, Ready ready) {
       return wait(cv, lock, stop, ready);
     }},
    {"wait_for", true,
     [](auto& cv, auto& lock, std::stop_token stop, Clock::duration limit, Ready ready) {
       return wait_for(cv, lock, stop, limit, ready);
     }},
    {"wait_until", true,
     [](auto& cv, auto& lock, std::stop_token stop, Clock::duration limit, Ready ready) {
       return wait_until(cv, lock, stop, Clock::now() + limit, ready);
     }},
    {"in slices", true,
     [](auto& cv, auto& lock, std::stop_token stop, Clock::duration limit, Ready ready) {
       return details::wait_in_slices(cv, lock, stop, Clock::now() + limit, ready);
     }},
};

// One waiter on its own thread, with what wakes it.
struct Waiter {
  std::mutex mutex;
  std::condition_variable_any cv;
  bool ready = false;
  std::stop_source stop;

  std::future<bool> start(const CvForm& form, Clock::duration limit) {
    return std::async(std::launch::async, [this, &form, limit] {
      std::unique_lock lock(mutex);
      return form.wait(cv, lock, stop.get_token(), limit, [this] { return ready; });
    });
  }
  void make_ready() {
    {
      std::lock_guard lock(mutex);
      ready = true;
    }
    cv.notify_all();
  }
};

TEST(StopAwareWait, EndsWhenReadyOrStoppedAndTellsWhich) {
  for (const CvForm& form : kCvForms) {
    SCOPED_TRACE(form.name);
    Waiter notified;
    auto woken = notified.start(form, 1h);
    std::this_thread::sleep_for(20ms);
    notified.make_ready();
    ASSERT_EQ(woken.wait_for(10s), std::future_status::ready) << "the notification woke nothing";
    EXPECT_TRUE(woken.get());

    Waiter stopped;
    auto ended = stopped.start(form, 1h);
    std::this_thread::sleep_for(20ms);
    stopped.stop.request_stop();
    ASSERT_EQ(ended.wait_for(10s), std::future_status::ready) << "the stop request woke nothing";
    EXPECT_FALSE(ended.get());
  }
}

TEST(StopAwareWait, ReadinessCountsEvenAfterAStopRequestOrTheTimeLimit) {
  for (const CvForm& form : kCvForms) {
    SCOPED_TRACE(form.name);
    Waiter both;
    both.ready = true;
    both.stop.request_stop();
    EXPECT_TRUE(both.start(form, 1h).get());
    if (!form.timed) continue;
    Waiter late;
    late.ready = true;
    EXPECT_TRUE(late.start(form, -1s).get());
    Waiter never;
    const auto started = Clock::now();
    EXPECT_FALSE(never.start(form, 30ms).get());
    EXPECT_GE(Clock::now() - started, 30ms);
  }
}

// Stop requests that land while short timed waits come and go, on several threads at once: the
// moment a stop callback is being removed. A lost wake-up there leaves a thread in its wait for
// good; mingw-w64's thread runtime was seen to do so within a few hundred rounds under wine.
TEST(StopAwareWait, StopRequestsRacingShortWaitsNeverHangAThread) {
  constexpr int kRounds = 500;
  constexpr int kThreads = 4;
  // Shared with the threads, which are let go if one of them hangs.
  struct Rounds {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::stop_source> stops{kRounds};
    int started = 0;  // rounds begun, over all threads
    int ended = 0;
  };
  auto rounds = std::make_shared<Rounds>();
  const auto count = [&rounds](int Rounds::*counter) {
    {
      std::lock_guard lock(rounds->mutex);
      ++((*rounds).*counter);
    }
    rounds->changed.notify_all();
  };
  const auto reaches = [&rounds](int Rounds::*counter, int target) {
    std::unique_lock lock(rounds->mutex);
    return rounds->changed.wait_for(lock, 30s, [&] { return (*rounds).*counter == target; });
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([rounds, count] {
      for (int round = 0; round < kRounds; ++round) {
        const std::stop_token stop = rounds->stops[round].get_token();
        count(&Rounds::started);
        std::mutex mutex;
        std::condition_variable_any never_notified;
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
          wait_for(never_notified, lock, stop, 1ms, [] { return false; });
        }
      }
      count(&Rounds::ended);
    });
  }
  bool all_went_on = true;
  for (int round = 0; round < kRounds && all_went_on; ++round) {
    all_went_on = reaches(&Rounds::started, kThreads * (round + 1));
    std::this_thread::sleep_for(std::chrono::microseconds(250 * (round % 7)));
    rounds->stops[round].request_stop();
  }
  if (!all_went_on || !reaches(&Rounds::ended, kThreads)) {
    for (auto& thread : threads) thread.detach();
    FAIL() << "a thread stayed in its wait after the stop request";
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace concurrency
