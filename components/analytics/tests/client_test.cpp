/*
 * Runs `Client` against a local HTTP server and checks batching, the interval, retry and drop
 * rules, flush limits and what stays out of the log; `create` is checked last. `config_for` uses
 * batches of 3 and an hour's interval, so within a test only full batches and flushes send
 * anything unless the interval is shortened.
 */
#include "analytics/client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "analytics/create.hpp"
#include "concurrency/testing/eventually.hpp"
#include "logging/testing/log_capture.hpp"
#include "net/testing/local_server.hpp"

namespace analytics {
namespace {

using concurrency::testing::eventually;
using net::testing::LocalServer;
using net::testing::Reply;
using namespace std::chrono_literals;

// Every body must carry this key (see `batches`) and no log line may contain it.
const std::string kKey = "K-XY-0123456789";

ClientConfig config_for(const std::string& address) {
  return {.app_key = kKey,
          .address = address,
          .batch_size = 3,
          .send_interval = 1h,
          .max_queued = 1000,
          .limits = {.connect = 2s, .total = 10s, .stall = 10s, .max_body = 4096}};
}

// The event names of each batch the server received, in order.
std::vector<std::vector<std::string>> batches(const LocalServer& server) {
  std::vector<std::vector<std::string>> out;
  for (const auto& request : server.requests()) {
    const auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body.at("key"), kKey);
    auto& names = out.emplace_back();
    for (const auto& event : body.at("events")) names.push_back(event.at("name"));
  }
  return out;
}

TEST(ClientTest, FullBatchesGoAtOnceAndFlushSendsTheRest) {
  LocalServer server([](const net::testing::Request&) { return Reply::ok("{}"); });
  Client client(config_for(server.url("/events")));
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) client.track(name, {});
  // Seven events with batches of 3: a-c and d-f go at once as full batches, while g stays queued.
  ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));
  // The pause gives a wrongly sent third batch time to arrive before the count is checked.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server.requests().size(), 2u);  // the partial batch waits for the interval
  EXPECT_TRUE(client.flush(kExitFlushLimit));
  EXPECT_EQ(batches(server),
            (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d", "e", "f"}, {"g"}}));
  EXPECT_EQ(server.requests()[0].method, "POST");
  EXPECT_EQ(server.requests()[0].path, "/events");
}

TEST(ClientTest, EventCarriesNameTimeAndTextProperties) {
  LocalServer server([](const net::testing::Request&) { return Reply::ok("{}"); });
  Client client(config_for(server.url("/events")));
  client.track("panic", {{"info", "boom ()"}, {"quote", "say \"hi\"\n"}});
  ASSERT_TRUE(client.flush(kExitFlushLimit));
  const auto body = nlohmann::json::parse(server.requests().at(0).body);
  const auto& event = body.at("events").at(0);
  EXPECT_EQ(event.at("name"), "panic");
  EXPECT_EQ(event.at("props"), (nlohmann::json{{"info", "boom ()"}, {"quote", "say \"hi\"\n"}}));
  const std::string time = event.at("time");
  EXPECT_EQ(time.size(), 24u) << time;  // 2026-12-14T20:25:11.123Z
  EXPECT_EQ(time.back(), 'Z');
}

TEST(ClientTest, QueuedEventsGoOutAfterTheSendInterval) {
  LocalServer server([](const net::testing::Request&) { return Reply::ok("{}"); });
  auto config = config_for(server.url("/events"));
  // A 50 ms interval lets the single, partial batch go out without a flush.
  config.send_interval = 50ms;
  Client client(config);
  client.track("app_started", {});
  EXPECT_TRUE(eventually([&] { return server.requests().size() == 1; }));
}

TEST(ClientTest, FailedBatchIsKeptAndSentAgainRefusedBatchIsDropped) {
  struct Case {
    const char* name;
    Reply first;
    bool first_flush;
    std::size_t requests_after_second_flush;
  };
  // 503, a malformed answer and 429 keep the batch, and the second flush resends it: 2 requests.
  // 400 drops it: 1 request. Every first flush is false, the refused one too.
  const Case cases[] = {
      {"service busy", Reply::with_status(503), false, 2},
      {"broken answer", Reply::malformed(), false, 2},
      {"rate limited", Reply::with_status(429), false, 2},
      {"bad request", Reply::with_status(400), false, 1},
  };
  for (const auto& c : cases) {
    std::atomic<int> calls{0};
    LocalServer server(
        [&](const net::testing::Request&) { return calls++ == 0 ? c.first : Reply::ok("{}"); });
    logging::testing::LogCapture log("app_lib::analytics");
    Client client(config_for(server.url("/events")));
    client.track("app_started", {});
    EXPECT_EQ(client.flush(kExitFlushLimit), c.first_flush) << c.name;
    EXPECT_TRUE(client.flush(kExitFlushLimit)) << c.name;
    const auto seen = batches(server);
    EXPECT_EQ(seen.size(), c.requests_after_second_flush) << c.name;
    // For 400 the only request seen is the refused one, so its batch is also the last.
    EXPECT_EQ(seen.back(), std::vector<std::string>{"app_started"}) << c.name;
    // Neither the key nor the server's port may appear in anything the client logged.
    for (const auto& line : log.texts()) {
      EXPECT_EQ(line.find(kKey), std::string::npos) << line;
      EXPECT_EQ(line.find(std::to_string(server.port())), std::string::npos) << line;
    }
  }
}

TEST(ClientTest, FlushGivesUpAfterItsLimitWhenTheServiceNeverAnswers) {
  // A silent server never answers, so the flush can end only by its own limit.
  LocalServer server([](const net::testing::Request&) { return Reply::silent(); });
  logging::testing::LogCapture quiet("app_lib::analytics");
  const auto created = std::chrono::steady_clock::now();
  {
    Client client(config_for(server.url("/events")));
    client.track("app_exited", {});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.flush(kExitFlushLimit));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound allows 50 ms of timer slack; the upper one shows the flush does not wait for
    // the request's 10 s total limit.
    EXPECT_GE(waited, kExitFlushLimit - 50ms);
    EXPECT_LT(waited, kExitFlushLimit + 2s);

    // The request is still in flight: tracking does not wait for it.
    const auto before_track = std::chrono::steady_clock::now();
    // The mutex is released during the request, so `track` does not wait for it.
    client.track("late", {});
    EXPECT_LT(std::chrono::steady_clock::now() - before_track, 100ms);
  }
  // Destroying the client ends the request instead of waiting for its time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - created, kExitFlushLimit + 4s);
}

TEST(ClientTest, FlushReturnsQuicklyWhenNothingListens) {
  // Nothing listens at a closed port, so the connection fails at once and the flush returns well
  // before its limit.
  Client client(config_for(LocalServer::closed_url("/events")));
  logging::testing::LogCapture quiet("app_lib::analytics");
  client.track("app_exited", {});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.flush(kExitFlushLimit));
  EXPECT_LT(std::chrono::steady_clock::now() - started, kExitFlushLimit);
}

TEST(CreateTest, SendsOnlyWithBothKeyAndAddress) {
  struct Case {
    const char* key;
    const char* address;
    bool sends;
  };
  // Only the last row has both a key and an address, and only it yields a `Client`.
  const Case cases[] = {
      {"", "", false},
      {"K-XY-0123456789", "", false},
      {"", "https://events.example.com/", false},
      {"K-XY-0123456789", "https://events.example.com/", true},
  };
  for (const auto& c : cases) {
    const auto client = create(c.key, c.address);
    EXPECT_EQ(dynamic_cast<Client*>(client.get()) != nullptr, c.sends) << c.key << c.address;
    EXPECT_EQ(dynamic_cast<LogAnalytics*>(client.get()) != nullptr, !c.sends);
  }
}

}  // namespace
}  // namespace analytics
