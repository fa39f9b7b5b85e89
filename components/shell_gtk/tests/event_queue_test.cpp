#include "shell_gtk/event_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace shell_gtk {
namespace {

using Event = EventQueue::Event;

TEST(EventQueue, KeepsOrderAndAsksForOneWakeUpPerBatch) {
  EventQueue queue;
  EXPECT_TRUE(queue.push("is_connected", "true"));
  EXPECT_FALSE(queue.push("app_state", R"({"setup":true})"));
  EXPECT_FALSE(queue.push("import_profile", R"("JSON Error")"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"is_connected", "true"},
                                                  {"app_state", R"({"setup":true})"},
                                                  {"import_profile", R"("JSON Error")"}}));
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_TRUE(queue.push("is_connected", "false"));
}

TEST(EventQueue, OnlyTheNewestPendingCarStateIsKeptInThePlaceOfTheFirst) {
  EventQueue queue;
  queue.push("car_state", "1");
  queue.push("is_connected", "true");
  queue.push("car_state", "2");
  queue.push("car_state", "3");
  queue.push("is_connected", "false");
  EXPECT_EQ(queue.take_all(),
            (std::vector<Event>{
                {"car_state", "3"}, {"is_connected", "true"}, {"is_connected", "false"}}));
  // Once delivered, the next car state queues again.
  EXPECT_TRUE(queue.push("car_state", "4"));
  EXPECT_EQ(queue.take_all(), (std::vector<Event>{{"car_state", "4"}}));
}

TEST(EventQueue, AfterCloseEverythingIsDropped) {
  EventQueue queue;
  queue.push("is_connected", "true");
  queue.close();
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_FALSE(queue.push("is_connected", "true"));
  EXPECT_FALSE(queue.push("car_state", "1"));
  EXPECT_TRUE(queue.take_all().empty());
}

TEST(EventQueue, SendersOnManyThreadsLoseNothingButOlderCarStates) {
  EventQueue queue;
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
  senders.clear();
  for (const auto& event : queue.take_all()) (event.name == "tick" ? ticks : car_states)++;
  EXPECT_EQ(ticks, 2000u);
  EXPECT_GE(car_states, 1u);
  EXPECT_LE(car_states, 2000u);
}

}  // namespace
}  // namespace shell_gtk
