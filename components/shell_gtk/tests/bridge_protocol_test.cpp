/*
 * Pins down the text that the page and the shell exchange: how a call message is read or refused
 * with an exact reason, how replies are written, which URIs yield an origin or count as external
 * links, what the content security policy allows, and how queued events are turned into a delivery
 * script.
 */
#include "shell_gtk/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace shell_gtk {
namespace {

TEST(BridgeProtocol, ReadsCallsAndRefusesMalformedOnes) {
  // A valid call carries origin, top, id, command and args; the args come back as parsed JSON, not
  // as text.
  const auto call = parse_invoke_message(
      R"({"origin":"drevane://localhost","top":true,"id":7,"command":"save_profile","args":{"profile":{"a":1}}})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->origin, "drevane://localhost");
  EXPECT_TRUE(call->top_frame);
  EXPECT_EQ(call->id, 7u);
  EXPECT_EQ(call->command, "save_profile");
  EXPECT_EQ(call->arguments, (nlohmann::json{{"profile", {{"a", 1}}}}));

  // When args is absent, the arguments are an empty object, not null.
  const auto without_args =
      parse_invoke_message(R"({"origin":"null","top":false,"id":1,"command":"x"})");
  ASSERT_TRUE(without_args.has_value());
  EXPECT_EQ(without_args->arguments, nlohmann::json::object());

  // Each refusal says what could not be read: the page shows it as the call's rejection.
  const std::pair<std::string, std::string> malformed[] = {
      {"", "Call refused: it is not JSON text"},
      {"[1]", "Call refused: it is not a JSON object"},
      {R"({"origin":"o","top":true,"id":1,"command":"save_profile","args":{"t":"Night \ud83c"}})",
       "Call refused: it holds text that is not valid Unicode (a lone surrogate, as when a text "
       "is cut inside a character)"},
      {R"({"origin":"o","top":true,"id":1,"command":"x","args":{"t":"\udc00 tail"}})",
       "Call refused: it holds text that is not valid Unicode (a lone surrogate, as when a text "
       "is cut inside a character)"},
      {R"({"top":true,"id":1,"command":"x"})", "Call refused: it names no origin"},
      {R"({"origin":"o","id":1,"command":"x"})",
       "Call refused: it does not say whether it comes from the top frame"},
      {R"({"origin":"o","top":true,"id":-1,"command":"x"})",
       "Call refused: its id is not a whole number from 0"},
      {R"({"origin":"o","top":true,"id":1.5,"command":"x"})",
       "Call refused: its id is not a whole number from 0"},
      {R"({"origin":"o","top":true,"id":1,"command":5})",
       "Call refused: its command name is not a text"},
  };
  // Each malformed case must fail with exactly its expected text. Among them are a high surrogate
  // with no partner and a low surrogate with no partner; both give the same Unicode error.
  for (const auto& [text, error] : malformed) {
    const auto parsed = parse_invoke_message(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
  // A whole character written as its two surrogates is read.
  const auto pair = parse_invoke_message(
      R"({"origin":"o","top":true,"id":2,"command":"x","args":{"t":"Night \ud83c\udfc1"}})");
  // A high surrogate followed by its low partner is joined and stored as the character's four
  // UTF-8 bytes.
  ASSERT_TRUE(pair.has_value()) << pair.error();
  EXPECT_EQ(pair->arguments["t"], "Night \xF0\x9F\x8F\x81");
}

TEST(BridgeProtocol, RepliesCarryTheAnswerOrTheRejectionValue) {
  // A reply is compact JSON holding id and ok, followed by either value or error. A null is
  // written as null on both sides, and keys of an ordered answer keep the order the command gave
  // them.
  EXPECT_EQ(reply_message(3, nlohmann::json("0.4.0")), R"({"id":3,"ok":true,"value":"0.4.0"})");
  EXPECT_EQ(reply_message(4, nlohmann::json()), R"({"id":4,"ok":true,"value":null})");
  EXPECT_EQ(reply_message(5, std::unexpected(nlohmann::json("Unknown command: x"))),
            R"({"id":5,"ok":false,"error":"Unknown command: x"})");
  EXPECT_EQ(reply_message(6, std::unexpected(nlohmann::json())),
            R"({"id":6,"ok":false,"error":null})");
  // An answer's keys stay in the order the command wrote them.
  EXPECT_EQ(reply_message(7, nlohmann::ordered_json::parse(R"({"seat":80,"backrest":50})")),
            R"({"id":7,"ok":true,"value":{"seat":80,"backrest":50}})");
}

TEST(BridgeProtocol, OriginsAndExternalLinks) {
  // An origin is the scheme and host in lowercase, plus any port; path, query and fragment are
  // dropped. URIs with user info, or schemes with no host such as mailto, about and data, give an
  // empty origin.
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
  // The update server's URL is reduced to its origin inside connect-src; an empty server leaves
  // connect-src at 'self' alone.
  const auto with_server = content_security_policy("https://updates.example.org/orvik/prod");
  EXPECT_NE(with_server.find("default-src 'self';"), std::string::npos);
  EXPECT_NE(with_server.find("connect-src 'self' https://updates.example.org;"), std::string::npos);
  EXPECT_NE(with_server.find("script-src 'self';"), std::string::npos);
  EXPECT_NE(content_security_policy("").find("connect-src 'self';"), std::string::npos);
}

TEST(BridgeProtocol, EventScriptsCarryNameAndPayloadAsText) {
  // The second name carries both kinds of quote and a closing script tag, to test escaping.
  const EventQueue::Event events[] = {{"app_state", R"({"setup":true})"},
                                      {"quote'\"</script>", R"("x")"}};
  const auto script = event_delivery_script(events);
  // Each event becomes a detail string that holds JSON with event and payload. The payload goes in
  // as JSON, not as quoted text, and the whole object is then encoded again as a string literal,
  // so every quote inside is escaped once more.
  EXPECT_NE(script.find(R"({ detail: "{\"event\":\"app_state\",\"payload\":{\"setup\":true}}" })"),
            std::string::npos);
  // A name with quotes stays inside its JSON text.
  EXPECT_NE(script.find(R"(\"event\":\"quote'\\\"</script>\")"), std::string::npos);
}

}  // namespace
}  // namespace shell_gtk
