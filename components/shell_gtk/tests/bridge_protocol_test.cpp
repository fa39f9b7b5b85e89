#include "shell_gtk/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace shell_gtk {
namespace {

TEST(BridgeProtocol, ReadsCallsAndRefusesMalformedOnes) {
  const auto call = parse_invoke_message(
      R"({"origin":"drevane://localhost","top":true,"id":7,"command":"save_profile","args":{"profile":{"a":1}}})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->origin, "drevane://localhost");
  EXPECT_TRUE(call->top_frame);
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->command, "save_profile");
  EXPECT_EQ(call->arguments, (nlohmann::json{{"profile", {{"a", 1}}}}));

  const auto without_args =
      parse_invoke_message(R"({"origin":"null","top":false,"id":1,"command":"x"})");
  ASSERT_TRUE(without_args.has_value());
  EXPECT_EQ(without_args->arguments, nlohmann::json::object());

  const std::pair<std::string, std::string> malformed[] = {
      {"", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {R"({"top":true,"id":1,"command":"x"})", "no origin"},
      {R"({"origin":"o","id":1,"command":"x"})", "no frame kind"},
      {R"({"origin":"o","top":true,"id":-1,"command":"x"})", "no call id"},
      {R"({"origin":"o","top":true,"id":1,"command":5})", "no command name"},
  };
  for (const auto& [text, error] : malformed) {
    const auto parsed = parse_invoke_message(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
}

TEST(BridgeProtocol, RepliesCarryTheAnswerOrTheRejectionValue) {
  EXPECT_EQ(reply_message(3, nlohmann::json("0.4.0")), R"({"id":3,"ok":true,"value":"0.4.0"})");
  EXPECT_EQ(reply_message(4, nlohmann::json()), R"({"id":4,"ok":true,"value":null})");
  EXPECT_EQ(reply_message(5, std::unexpected(nlohmann::json("Unknown command: x"))),
            R"({"error":"Unknown command: x","id":5,"ok":false})");
  EXPECT_EQ(reply_message(6, std::unexpected(nlohmann::json())),
            R"({"error":null,"id":6,"ok":false})");
}

TEST(BridgeProtocol, OriginsAndExternalLinks) {
  const std::pair<std::string, std::string> origins[] = {
      {"drevane://localhost/index.html", "drevane://localhost"},
      {"DREVANE://LocalHost/assets/a.js?x#y", "drevane://localhost"},
      {"http://127.0.0.1:5173/settings", "http://127.0.0.1:5173"},
      {"https://example.org", "https://example.org"},
      {"https://user@evil.example/", ""},
      {"mailto:someone@example.org", ""},
      {"about:blank", ""},
      {"data:text/html,<p>", ""},
      {"no scheme", ""},
  };
  for (const auto& [uri, origin] : origins) EXPECT_EQ(origin_of(uri), origin) << uri;

  const std::pair<std::string, bool> links[] = {
      {"https://example.org/help", true},
      {"http://example.org", true},
      {"mailto:support@example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tel:+123", false},
      {"mailto:", false},
      {"https://", false},
      {"drevane://localhost/", false},
  };
  for (const auto& [uri, external] : links) EXPECT_EQ(is_external_link(uri), external) << uri;
}

TEST(BridgeProtocol, ThePolicyAllowsOwnOriginAndTheUpdateServerForFetches) {
  const auto with_server = content_security_policy("https://updates.example.org/orvik/prod");
  EXPECT_NE(with_server.find("default-src 'self';"), std::string::npos);
  EXPECT_NE(with_server.find("connect-src 'self' https://updates.example.org;"), std::string::npos);
  EXPECT_NE(with_server.find("script-src 'self';"), std::string::npos);
  EXPECT_NE(content_security_policy("").find("connect-src 'self';"), std::string::npos);
}

TEST(BridgeProtocol, EventScriptsCarryNameAndPayloadAsText) {
  const EventQueue::Event events[] = {{"app_state", R"({"setup":true})"},
                                      {"quote'\"</script>", R"("x")"}};
  const auto script = event_delivery_script(events);
  EXPECT_NE(script.find(R"({ detail: "{\"event\":\"app_state\",\"payload\":{\"setup\":true}}" })"),
            std::string::npos);
  // A name with quotes stays inside its JSON text.
  EXPECT_NE(script.find(R"(\"event\":\"quote'\\\"</script>\")"), std::string::npos);
}

}  // namespace
}  // namespace shell_gtk
