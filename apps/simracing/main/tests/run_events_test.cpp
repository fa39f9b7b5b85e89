/*
 * Tests the run-event handler against a recording client, then tests the real client from
 * start_usage_events against a local HTTP server. When both a key and an address are set, the
 * service receives the run's events and a worker's panic, with the key in every batch. Neither the
 * key nor the port may show up in the log. When either one is missing, nothing is sent and the
 * events are only logged.
 */
#include "drevane/run_events.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/testing/recording_analytics.hpp"
#include "concurrency/thread.hpp"
#include "logging/testing/log_capture.hpp"
#include "net/testing/local_server.hpp"

namespace drevane {
namespace {

using net::testing::LocalServer;
using net::testing::Reply;

TEST(RunEvents, ARunRecordsStartThenExitThenFlushesWithinTheLimit) {
  analytics::testing::RecordingAnalytics usage;
  on_run_event(shell_gtk::RunEvent::Ready, usage);
  EXPECT_EQ(usage.calls(), (std::vector<std::string>{"track app_started"}));
  on_run_event(shell_gtk::RunEvent::Exit, usage);
  EXPECT_EQ(usage.calls(),
            (std::vector<std::string>{"track app_started", "track app_exited", "flush"}));
  EXPECT_EQ(usage.flush_limits(),
            (std::vector<std::chrono::milliseconds>{std::chrono::seconds(3)}));
  // Both run events carry no properties.
  for (const auto& event : usage.events()) EXPECT_TRUE(event.properties.empty()) << event.name;
}

// The names of every event the service received, and the keys the batches carried.
std::pair<std::vector<std::string>, std::vector<std::string>> received(const LocalServer& server) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  for (const auto& request : server.requests()) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    // Bodies that are not JSON are skipped; every other body must hold an events array, or at()
    // throws.
    if (body.is_discarded()) continue;
    out.second.push_back(body.value("key", ""));
    for (const auto& event : body.at("events")) out.first.push_back(event.at("name"));
  }
  return out;
}

TEST(RunEvents, TheConfiguredServiceGetsTheRunsEventsAndPanicsButTheLogNeverItsKeyOrAddress) {
  const std::string key = "Q-EU-7302841956";
  std::atomic<int> calls{0};
  // The first batch meets a busy service, so that the client's failure lines are logged too.
  LocalServer server([&](const net::testing::Request&) {
    // Only the first request is refused with 503, and every later batch is accepted.
    return calls++ == 0 ? Reply::with_status(503) : Reply::ok("{}");
  });
  logging::testing::LogCapture log({"app_lib::analytics", "panic"}, spdlog::level::trace);
  {
    const auto usage = start_usage_events({.update_url = "",
                                           .update_pubkey = "",
                                           .analytics_key = key,
                                           .analytics_url = server.url("/usage/batch")});
    on_run_event(shell_gtk::RunEvent::Ready, *usage);
    // This flush meets the 503 and reports failure; app_started stays queued and is sent again,
    // which is why the service sees it twice.
    EXPECT_FALSE(usage->flush(analytics::kExitFlushLimit));
    // The worker's uncaught exception goes to the panic hook that start_usage_events installed and
    // arrives at the service as a panic event.
    concurrency::start_thread("worker", [] { throw std::runtime_error("boom"); }).join();
    on_run_event(shell_gtk::RunEvent::Exit, *usage);
    // Clears the panic reporter before the client goes out of scope.
    concurrency::set_panic_reporter({});
  }
  const auto [names, keys] = received(server);
  EXPECT_EQ(names, (std::vector<std::string>{"app_started", "app_started", "panic", "app_exited"}));
  // Every batch the service received carried the configured key.
  EXPECT_EQ(keys, (std::vector<std::string>(keys.size(), key)));
  ASSERT_FALSE(log.texts().empty());
  for (const auto& line : log.texts()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    // No captured line, including the failure lines for the 503, may contain the key or the
    // server's port.
    EXPECT_EQ(line.find(std::to_string(server.port())), std::string::npos) << line;
  }
}

TEST(RunEvents, WithoutKeyOrAddressEventsAreOnlyLogged) {
  struct Case {
    std::string key;
    bool address;
  };
  // No key and no address, a key without an address, and an address without a key: each must only
  // log.
  const Case cases[] = {{"", false}, {"Q-EU-7302841956", false}, {"", true}};
  for (const auto& c : cases) {
    LocalServer server([](const net::testing::Request&) { return Reply::ok("{}"); });
    logging::testing::LogCapture log({"app_lib::analytics"}, spdlog::level::debug);
    {
      const auto usage =
          start_usage_events({.update_url = "",
                              .update_pubkey = "",
                              .analytics_key = c.key,
                              .analytics_url = c.address ? server.url("/usage") : ""});
      on_run_event(shell_gtk::RunEvent::Ready, *usage);
      on_run_event(shell_gtk::RunEvent::Exit, *usage);
      concurrency::set_panic_reporter({});
    }
    // Even with an address present, nothing reaches the server when the key is missing.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(log.count("usage event app_started {}"), 1u);
    EXPECT_EQ(log.count("usage event app_exited {}"), 1u);
    if (c.key.empty()) continue;
    // A configured key must not appear in the logged lines either.
    for (const auto& line : log.texts()) EXPECT_EQ(line.find(c.key), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace drevane
