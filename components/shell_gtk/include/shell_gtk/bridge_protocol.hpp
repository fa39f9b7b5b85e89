#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "shell/commands.hpp"
#include "shell_gtk/event_queue.hpp"

namespace shell_gtk {

// The texts that travel between the page and the shell.
//
// The page's script (main world, top frame only) hands each call as a DOM event to the bridge's
// own script, which runs in an isolated world of the top frame and is the only holder of the
// message handler. That script adds what the page cannot forge: its frame's origin and whether
// it is the top frame. The shell answers each call with one reply text; events go the other way
// as one script per batch.

// The name of the script message handler and of the isolated world it lives in.
inline constexpr std::string_view kMessageHandler = "drevane";
inline constexpr std::string_view kBridgeWorld = "drevane-bridge";

struct InvokeMessage {
  std::string origin;  // the calling frame's origin, as its own script saw it
  bool top_frame = false;
  std::uint64_t id = 0;
  std::string command;
  nlohmann::json arguments;  // an absent "args" reads as {}
};

// {"origin": text, "top": bool, "id": number, "command": text, "args": any}
std::expected<InvokeMessage, std::string> parse_invoke_message(std::string_view text);

// {"id": id, "ok": true, "value": answer} or {"id": id, "ok": false, "error": rejection}
std::string reply_message(std::uint64_t id, const shell::CommandResult& result);

// "scheme://host[:port]" in lower case; empty for a URI without an authority (mailto:, data:,
// about:blank), whose origin is opaque.
std::string origin_of(std::string_view uri);

// Links that are handed to the user's browser or mail program: http, https and mailto.
bool is_external_link(std::string_view uri);

// The content security policy of the embedded front end: everything from its own origin; fetches
// also to `update_server` (an origin or base address; none when empty).
std::string content_security_policy(std::string_view update_server);

// The script injected into the page's main world before it loads: window.__DREVANE__ with
// invoke, listen, unlisten and config.updateServer.
std::string page_script(std::string_view update_server);
// The script of the isolated world that holds the message handler.
std::string bridge_script();
// A script for the isolated world that delivers `events` to the page's listeners, in order.
std::string event_delivery_script(std::span<const EventQueue::Event> events);

}  // namespace shell_gtk
