/*
 * Tests the reader side of a named event against a writer made by TestEvent, which is an
 * auto-reset event on Windows and a POSIX semaphore elsewhere. Each test takes a fresh name from
 * unique_object_name. It creates the writer before calling NamedEvent::open, because opening a
 * name nobody created fails. The tests cover every outcome of wait_for: Signalled, TimedOut and
 * Failed.
 */
#include "platform/named_event.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os_test_objects.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::TestEvent;
using testing::unique_object_name;
using Wait = NamedEvent::Wait;

TEST(NamedEvent, MissingEventIsAnErrorNamingTheEvent) {
  const std::string name = unique_object_name("no_event");
  auto event = NamedEvent::open(name);
  ASSERT_FALSE(event.has_value());
  EXPECT_NE(event.error().find(name), std::string::npos) << event.error();
  // A name with a slash after the prefix also fails to open.
  EXPECT_FALSE(NamedEvent::open("Local\\a/b").has_value());
}

TEST(NamedEvent, WaitTimesOutWhenNothingIsSignalled) {
  const std::string name = unique_object_name("quiet");
  TestEvent writer(name);
  auto event = NamedEvent::open(name);
  ASSERT_TRUE(event.has_value()) << event.error();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event->wait_for(50ms), Wait::TimedOut);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The 40 ms floor and 5 s ceiling check that the wait lasted roughly its timeout, without
  // depending on exact timer resolution.
  EXPECT_GE(waited, 40ms);
  EXPECT_LT(waited, 5s);
  // A zero timeout is a poll, and it returns TimedOut at once when nothing is pending.
  EXPECT_EQ(event->wait_for(0ms), Wait::TimedOut);
}

TEST(NamedEvent, SignalBeforeTheWaitIsSeenAndConsumed) {
  const std::string name = unique_object_name("early");
  TestEvent writer(name);
  auto event = NamedEvent::open(name);
  ASSERT_TRUE(event.has_value()) << event.error();

  writer.signal();
  // The signal sent before any wait is kept until a wait takes it. The later 20 ms wait times out,
  // which shows one signal satisfies only one wait.
  EXPECT_EQ(event->wait_for(0ms), Wait::Signalled);
  EXPECT_EQ(event->wait_for(20ms), Wait::TimedOut);
}

TEST(NamedEvent, SignalDuringTheWaitEndsItEarly) {
  const std::string name = unique_object_name("late");
  TestEvent writer(name);
  auto event = NamedEvent::open(name);
  ASSERT_TRUE(event.has_value()) << event.error();

  // The thread signals 30 ms into a 10 s wait. Finishing under 5 s shows the signal, not the
  // timeout, ended the wait.
  std::thread game([&] {
    std::this_thread::sleep_for(30ms);
    writer.signal();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(event->wait_for(10s), Wait::Signalled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The lambda holds writer by reference, so the thread must be joined before writer is destroyed.
  game.join();
}

TEST(NamedEvent, MovedFromEventFailsToWait) {
  const std::string name = unique_object_name("moved");
  TestEvent writer(name);
  auto event = NamedEvent::open(name);
  ASSERT_TRUE(event.has_value());
  NamedEvent moved = std::move(*event);
  writer.signal();
  // The moved-from object has nothing to wait on and reports Failed rather than TimedOut. The
  // signal sent after the move reaches the moved-to object.
  EXPECT_EQ(event->wait_for(0ms), Wait::Failed);
  EXPECT_EQ(moved.wait_for(1s), Wait::Signalled);
}

}  // namespace
}  // namespace platform
