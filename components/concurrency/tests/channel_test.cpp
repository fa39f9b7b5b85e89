/*
 * Tests the channel, watch and slot primitives side by side. For the channel: Empty while a sender
 * lives versus Closed once it is gone, a failing send after the receiver is dropped, a bounded
 * timed receive and the shared stoppable-receive check. For Watch: only the newest value is kept,
 * the version tracks what a receiver has seen, and ending a sender, by destruction or
 * move-assignment, makes its receivers see Closed. For Slot: what take, put and put_if_empty hand
 * back.
 */
#include "concurrency/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "concurrency/slot.hpp"
#include "concurrency/watch.hpp"
#include "stoppable_receive_check.hpp"

using namespace std::chrono_literals;

TEST(Channel, TellsEmptyFromDisconnected) {
  auto [tx, rx] = concurrency::Channel<std::string>::create();
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(rx.try_recv()));
  tx.send("a");
  EXPECT_EQ(std::get<std::string>(rx.try_recv()), "a");
  { auto gone = std::move(tx); }
  // With the sender gone and nothing queued, both the polling and the blocking receive report
  // Closed instead of waiting.
  EXPECT_TRUE(std::holds_alternative<concurrency::Closed>(rx.try_recv()));
  EXPECT_TRUE(std::holds_alternative<concurrency::Closed>(rx.recv()));
}

TEST(Channel, SendToADroppedReceiverFails) {
  auto [tx, rx] = concurrency::Channel<int>::create();
  EXPECT_FALSE(tx.receiver_gone());
  { auto gone = std::move(rx); }
  EXPECT_TRUE(tx.receiver_gone());
  EXPECT_FALSE(tx.send(1));
}

TEST(Channel, AssigningOverAReceiverDropsIt) {
  auto [tx, rx] = concurrency::Channel<int>::create();
  auto [other_tx, other_rx] = concurrency::Channel<int>::create();
  rx = std::move(other_rx);
  // Move-assigning over rx destroys the first channel's only receiver, so sends on tx fail.
  EXPECT_FALSE(tx.send(1)) << "nobody can read the first channel any more";
  EXPECT_TRUE(other_tx.send(2));
  EXPECT_EQ(std::get<int>(rx.try_recv()), 2);
}

TEST(Channel, TimedReceiveIsBounded) {
  auto [tx, rx] = concurrency::Channel<int>::create();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(rx.recv_for(20ms)));
  // An empty channel makes recv_for wait the whole 20 ms before answering Empty.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST(Channel, StoppableReceiveTakesWhatComesAndEndsOnStopOrClose) {
  auto [tx, rx] = concurrency::Channel<int>::create();
  concurrency::testing::expect_stoppable_receive(
      rx, [&tx = tx](int value) { tx.send(value); }, [&tx = tx] { auto gone = std::move(tx); });
}

TEST(Watch, ReceiverSeesLatestValueAndWaitsForNewerOnes) {
  auto [tx, rx] = concurrency::Watch<int>::create(0);
  // A new receiver marks the initial version as seen, so with no send the 1 ms wait times out.
  EXPECT_EQ(rx.changed_for(1ms), concurrency::Watch<int>::Wait::TimedOut);
  tx.send(1);
  tx.send(2);
  // Two sends raise the version to 2 while seen is still 0; only the latest value, 2, is kept.
  EXPECT_TRUE(rx.has_changed());
  EXPECT_EQ(rx.borrow_and_mark(), 2);
  EXPECT_FALSE(rx.has_changed());
  { auto gone = std::move(tx); }
  // The version is unchanged since the mark, and the destroyed sender cleared sender_alive, so the
  // wait ends with Closed.
  EXPECT_EQ(rx.changed_for(1s), concurrency::Watch<int>::Wait::Closed);
}

TEST(Watch, AssigningOverASenderClosesItsReceivers) {
  auto [tx, rx] = concurrency::Watch<int>::create(0);
  auto [other_tx, other_rx] = concurrency::Watch<int>::create(0);
  // Move-assignment moves the old state into a temporary Sender whose destructor marks it dead, so
  // rx sees Closed.
  tx = std::move(other_tx);
  EXPECT_EQ(rx.changed_for(1s), concurrency::Watch<int>::Wait::Closed);
  tx.send(3);
  EXPECT_EQ(other_rx.borrow(), 3);
}

TEST(Slot, TakePutAndPutIfEmpty) {
  concurrency::Slot<int> slot;
  EXPECT_FALSE(slot.take());
  // put into an empty slot returns nothing, since there was no previous value.
  EXPECT_FALSE(slot.put(1));
  // The slot already holds 1, so put_if_empty returns the offered 2 and keeps 1.
  EXPECT_EQ(slot.put_if_empty(2), 2) << "a newer value is never replaced";
  EXPECT_EQ(slot.get(), 1);
  EXPECT_EQ(slot.take(), 1);
  EXPECT_FALSE(slot.has_value());
}
