/*
 * Tests the broadcast bus only through its shown interface: each receiver gets every message sent
 * after it subscribed, a receiver that falls behind a full buffer is told how many it lost, the
 * bus closes once the last sender is gone and the queue is drained, a waiting receiver wakes on a
 * send, and assigning over a receiver ends the old subscription.
 */
#include "concurrency/broadcast.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "stoppable_receive_check.hpp"

using namespace std::chrono_literals;
using Bus = concurrency::Broadcast<int>;

TEST(Broadcast, EveryReceiverGetsEveryMessageSentAfterItSubscribed) {
  auto tx = Bus::create(8);
  // The count returned by send is how many receivers the message reached, so with nobody
  // subscribed it is 0.
  EXPECT_EQ(tx.send(1), 0u) << "no receiver: dropped, not fatal";
  auto early = tx.subscribe();
  EXPECT_EQ(tx.send(2), 1u);
  auto late = tx.subscribe();
  EXPECT_EQ(tx.send(3), 2u);

  // early subscribed before 2 and 3, so it reads both; late subscribed after 2, so it reads only
  // 3, and 1 reached no one.
  EXPECT_EQ(std::get<int>(early.recv()), 2);
  EXPECT_EQ(std::get<int>(early.recv()), 3);
  EXPECT_EQ(std::get<int>(late.recv()), 3);
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(late.try_recv()));
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(late.recv_for(5ms)));
}

TEST(Broadcast, SlowReceiverLearnsHowManyItLostThenReadsTheOldestKept) {
  auto tx = Bus::create(4);
  auto rx = tx.subscribe();
  for (int i = 0; i < 10; ++i) tx.send(i);
  // Capacity 4 and ten sends of 0 to 9 keep only 6 to 9, so 10 - 4 = 6 are lost and reported
  // before any value is read.
  EXPECT_EQ(std::get<concurrency::Lagged>(rx.try_recv()).count, 6u);
  for (int expected = 6; expected < 10; ++expected) EXPECT_EQ(std::get<int>(rx.recv()), expected);
}

TEST(Broadcast, ClosesWhenTheLastSenderGoesAfterDraining) {
  auto tx = Bus::create(4);
  auto rx = tx.subscribe();
  {
    // Destroying this copy must not close the bus while tx still lives.
    auto copy = tx;
    copy.send(7);
  }
  // The last sender is dropped on another thread; rx still reads the queued 7 before it sees
  // Closed.
  std::thread drop([t = std::move(tx)]() mutable { auto gone = std::move(t); });
  drop.join();
  EXPECT_EQ(std::get<int>(rx.recv()), 7);
  EXPECT_TRUE(std::holds_alternative<concurrency::Closed>(rx.recv()));
}

TEST(Broadcast, WaitingReceiverWakesOnSend) {
  auto tx = Bus::create(4);
  auto rx = tx.subscribe();
  std::thread sender([&] {
    std::this_thread::sleep_for(20ms);
    tx.send(42);
  });
  EXPECT_EQ(std::get<int>(rx.recv_for(2s)), 42);
  sender.join();
}

TEST(Broadcast, StoppableReceiveTakesWhatComesAndEndsOnStopOrClose) {
  auto tx = Bus::create(4);
  auto rx = tx.subscribe();
  concurrency::testing::expect_stoppable_receive(
      rx, [&](int value) { tx.send(value); }, [&] { auto gone = std::move(tx); });
}

TEST(Broadcast, AssigningOverASubscriptionEndsIt) {
  auto tx = Bus::create(4);
  auto rx = tx.subscribe();
  // The replaced receiver is destroyed, so one subscriber is left and send reaches exactly it.
  rx = tx.subscribe();
  EXPECT_EQ(tx.receiver_count(), 1u);
  EXPECT_EQ(tx.send(5), 1u);
  EXPECT_EQ(std::get<int>(rx.try_recv()), 5);
}
