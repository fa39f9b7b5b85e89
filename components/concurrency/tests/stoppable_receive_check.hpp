#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>
#include <variant>

#include "concurrency/outcomes.hpp"

namespace concurrency::testing {

// What a receive that a stop request ends does, whatever the channel: it takes a message sent
// while it waits, answers Empty to a stop requested while it waits, and Closed once `close_all`
// has dropped every sender. `send(value)` sends an int to `receiver`.
template <typename Receiver, typename Send, typename CloseAll>
void expect_stoppable_receive(Receiver& receiver, Send send, CloseAll close_all) {
  using namespace std::chrono_literals;
  std::stop_source stop;
  std::thread sender([&] {
    std::this_thread::sleep_for(20ms);
    send(42);
  });
  EXPECT_EQ(std::get<int>(receiver.recv(stop.get_token(), 10ms)), 42);
  sender.join();

  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_TRUE(std::holds_alternative<Empty>(receiver.recv(stop.get_token(), 10ms)));
  stopper.join();

  close_all();
  EXPECT_TRUE(std::holds_alternative<Closed>(receiver.recv(std::stop_token{}, 10ms)));
}

}  // namespace concurrency::testing
