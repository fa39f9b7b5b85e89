/*
 * Checks the queue that carries named events with text payloads to the page. push keeps only
 * events the page listens to, and returns true when the queue goes from empty to holding
 * something. take_all drains every pending event in push order, and a pending "car_state" is
 * overwritten in place by newer ones. close, unlisten and forget_listeners drop pending events as
 * well as later pushes. One test pushes from four threads while the main thread drains, to show
 * that only older car states are lost.
 */
#include "shell_gtk/event_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace shell_gtk {
namespace {

using Event = EventQueue::Event;

// The page listens to every event of these tests.
void listen_to_all(EventQueue& queue) {
  // Tests that call this need all five names listened to, or push would drop their events and
  // return false.
  for (const auto* name : {"is_connected", "app_state", "import_profile", "car_state", "tick"}) {
    queue.listen(name);
  }
}

TEST(EventQueue, KeepsOrderAndAsksForOneWakeUpPerBatch) {
  EventQueue queue;
  listen_to_all(queue);
  EXPECT_TRUE(queue.push("is_connected", "true"));
  // false: the first push already asked for a wake-up, and that batch has not been taken yet.
  EXPECT_FALSE(queue.push("app_state", R"({"setup":true})"));
  EXPECT_FALSE(queue.push("import_profile", R"("JSON Error")"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"is_connected", "true"},
                                                  {"app_state", R"({"setup":true})"},
                                                  {"import_profile", R"("JSON Error")"}}));
  // The drain left nothing, so the next push starts a new batch and returns true again.
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_TRUE(queue.push("is_connected", "false"));
}

TEST(EventQueue, OnlyTheNewestPendingCarStateIsKeptInThePlaceOfTheFirst) {
  EventQueue queue;
  listen_to_all(queue);
  queue.push("car_state", "1");
  queue.push("is_connected", "true");
  queue.push("car_state", "2");
  queue.push("car_state", "3");
  queue.push("is_connected", "false");
  // Trace: "1" takes slot 0, then "2" and "3" overwrite that slot, so the car state leads with "3"
  // ahead of both is_connected events rather than behind them.
  EXPECT_EQ(queue.take_all(),
            (std::vector<Event>{
                {"car_state", "3"}, {"is_connected", "true"}, {"is_connected", "false"}}));
  // Once delivered, the next car state queues again.
  EXPECT_TRUE(queue.push("car_state", "4"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"car_state", "4"}}));
}

TEST(EventQueue, AfterCloseEverythingIsDropped) {
  EventQueue queue;
  listen_to_all(queue);
  queue.push("is_connected", "true");
  queue.close();
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_FALSE(queue.push("is_connected", "true"));
  EXPECT_FALSE(queue.push("car_state", "1"));
  EXPECT_TRUE(queue.take_all().empty());
}

TEST(EventQueue, SendersOnManyThreadsLoseNothingButOlderCarStates) {
  EventQueue queue;
  listen_to_all(queue);
  std::vector<std::jthread> senders;
  for (int s = 0; s < 4; ++s) {
    senders.emplace_back([&queue, s] {
      for (int i = 0; i < 500; ++i) {
        queue.push("tick", std::to_string(s));
        queue.push("car_state", std::to_string(i));
      }
    });
  }
  std::size_t ticks = 0;
  std::size_t car_states = 0;
  for (int round = 0; round < 200; ++round) {
    for (const auto& event : queue.take_all()) (event.name == "tick" ? ticks : car_states)++;
  }
  // Clearing the vector joins each jthread, so every push has finished before the final drain
  // below.
  senders.clear();
  for (const auto& event : queue.take_all()) (event.name == "tick" ? ticks : car_states)++;
  // Ticks are never merged, so 4 senders times 500 pushes gives exactly 2000; car states merge
  // into whichever one is pending, so anywhere from 1 to 2000 arrive.
  EXPECT_EQ(ticks, 2000u);
  EXPECT_GE(car_states, 1u);
  EXPECT_LE(car_states, 2000u);
}

TEST(EventQueue, OnlyEventsThePageListensToAreQueued) {
  EventQueue queue;
  EXPECT_FALSE(queue.push("car_state", "1"));
  EXPECT_FALSE(queue.listened("car_state"));
  EXPECT_TRUE(queue.take_all().empty());

  queue.listen("car_state");
  queue.listen("car_state");  // a second handler of the page
  EXPECT_TRUE(queue.listened("car_state"));
  EXPECT_TRUE(queue.push("car_state", "2"));
  // "is_connected" is not listened to yet, so this push is dropped.
  EXPECT_FALSE(queue.push("is_connected", "true"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"car_state", "2"}}));

  // Unlistening drops what is pending of that event, and what comes later.
  queue.listen("is_connected");
  queue.push("car_state", "3");
  queue.push("is_connected", "false");
  // One unlisten after the two listens above stops "car_state" entirely, and it also removes the
  // pending "3".
  queue.unlisten("car_state");
  EXPECT_FALSE(queue.push("car_state", "4"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"is_connected", "false"}}));
}

TEST(EventQueue, ANewPageListensToNothingAndGetsNothingOfTheOldOne) {
  EventQueue queue;
  queue.listen("car_state");
  queue.listen("is_connected");
  queue.push("car_state", "1");
  // Listeners and the pending car state go together, as when a new page loads.
  queue.forget_listeners();
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_FALSE(queue.push("car_state", "2"));
  EXPECT_FALSE(queue.push("is_connected", "true"));
  EXPECT_TRUE(queue.take_all().empty());
  queue.listen("is_connected");
  EXPECT_TRUE(queue.push("is_connected", "true"));
}

}  // namespace
}  // namespace shell_gtk
