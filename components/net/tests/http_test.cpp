/*
 * Runs the HTTP client's get, post_json and get_stream against LocalServer instances on loopback.
 * Each test scripts how the server answers, then checks the result, the request the server
 * recorded, or the error text.
 */
#include "net/http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/testing/local_server.hpp"

namespace net {
namespace {

using testing::LocalServer;
using testing::Reply;
using namespace std::chrono_literals;

// Short limits make a case that hangs fail within seconds.
const Limits kQuick{.connect = 2s, .total = 5s, .stall = 5s};

TEST(HttpTest, GetAnswersOrFailsByWhatTheServerSends) {
  struct Case {
    const char* name;
    Reply reply;
    bool ok;
    long status;
    const char* body;
  };
  const Case cases[] = {
      {"ok", Reply::ok("{\"a\":1}"), true, 200, "{\"a\":1}"},
      {"not found", Reply::not_found(), true, 404, "not found"},
      {"server error", Reply::with_status(503, "busy"), true, 503, "busy"},
      {"no length", Reply::no_length("until close"), true, 200, "until close"},
      {"empty", Reply::ok(""), true, 200, ""},
      {"malformed", Reply::malformed(), false, 0, ""},
      {"cut off", Reply::cut_off("0123456789"), false, 0, ""},
  };
  for (const auto& c : cases) {
    // A new server per case gives each case its own port and request history.
    LocalServer server([&](const testing::Request&) { return c.reply; });
    const auto answer = get(server.url("/latest.json"), kQuick);
    // Malformed and cut-off answers must be errors, while 404 and 503 are still answers that carry
    // their status.
    ASSERT_EQ(answer.has_value(), c.ok) << c.name;
    if (!answer) continue;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->body, c.body) << c.name;
  }
}

TEST(HttpTest, RefusedAddressesAndDeadServersAreErrorsWithoutTheAddress) {
  LocalServer plain([](const testing::Request&) { return Reply::ok("{}"); });
  // https against a plain HTTP server gets no TLS answer to its handshake, so the request must
  // fail.
  const std::string https_to_plain = "https://127.0.0.1:" + std::to_string(plain.port()) + "/x";
  for (const auto& url :
       {std::string("http://example.com/x"), LocalServer::closed_url("/x"), https_to_plain}) {
    const auto answer = get(url, {.connect = 500ms, .total = 2s, .stall = 2s});
    ASSERT_FALSE(answer.has_value()) << url;
    // Error texts must not carry the host of the address that failed.
    EXPECT_EQ(answer.error().find("127.0.0.1"), std::string::npos) << answer.error();
    EXPECT_EQ(answer.error().find("example.com"), std::string::npos) << answer.error();
  }
}

TEST(HttpTest, PostSendsJsonBody) {
  LocalServer server([](const testing::Request&) { return Reply::ok("{}"); });
  const std::string body(5000, 'x');  // longer than curl's 100-continue threshold
  const auto answer = post_json(server.url("/events"), body, kQuick);
  ASSERT_TRUE(answer.has_value()) << answer.error();
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/events");
  EXPECT_EQ(seen[0].header("content-type"), "application/json");
  EXPECT_EQ(seen[0].body, body);
}

TEST(HttpTest, AnswerLongerThanTheLimitIsRefused) {
  LocalServer server(
      [](const testing::Request&) { return Reply::no_length(std::string(100, 'a')); });
  Limits small = kQuick;
  // The answer has 100 bytes against a limit of 10 and no Content-Length, so the client only finds
  // the excess while reading.
  small.max_body = 10;
  const auto answer = get(server.url("/"), small);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "the answer is too long");
}

TEST(HttpTest, StreamReportsStatusAndAnnouncedLengthBeforeTheBody) {
  // 300000 bytes arrive in many pieces. The same file is served once with Content-Length and once
  // without.
  const std::string file(300'000, 'z');
  for (const bool announced : {true, false}) {
    LocalServer server([&](const testing::Request&) {
      return announced ? Reply::ok(file, "application/octet-stream") : Reply::no_length(file);
    });
    std::optional<std::uint64_t> length;
    long status = 0;
    std::string received;
    const auto done = get_stream(server.url("/file"), kQuick,
                                 {.on_start =
                                      [&](long s, std::optional<std::uint64_t> l) {
                                        // on_start must run before any data has arrived.
                                        EXPECT_TRUE(received.empty());
                                        status = s;
                                        length = l;
                                        return true;
                                      },
                                  .on_data =
                                      [&](std::string_view piece) {
                                        received.append(piece);
                                        return true;
                                      }});
    ASSERT_TRUE(done.has_value()) << done.error();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(length, announced ? std::optional<std::uint64_t>(file.size()) : std::nullopt);
    EXPECT_EQ(received, file);
  }
}

TEST(HttpTest, StopEndsARequestTheServerNeverAnswers) {
  LocalServer server([](const testing::Request&) { return Reply::silent(); });
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  // Default limits against a silent server leave only the stop token to end the request early. The
  // 5 s bound checks that the stop, not a limit, ended it.
  const auto answer = get(server.url("/"), Limits{}, stop.get_token());
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(), "request stopped");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace net
