/*
 * Turns the page's calls into checked messages, and builds every text that goes back to the page:
 * the replies, the event scripts, the content security policy and the two scripts injected into
 * each page. The page script keeps each pending call by its id and fires a 'drevane:invoke' DOM
 * event. The bridge script hears that event, adds the frame's origin and whether it is the top
 * frame, and posts the call to the message handler. parse_invoke_message reads that posted text,
 * reply_message writes the answer that the page matches by id, and event_delivery_script fires
 * 'drevane:event' for queued events. origin_of and is_external_link decide which URIs are the
 * app's own and which may leave for another program.
 */
#include "shell_gtk/bridge_protocol.hpp"

#include <algorithm>
#include <cctype>

#include "lowercase.hpp"

namespace shell_gtk {
namespace {

std::string_view scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  // A colon at the start would give an empty scheme, and an empty result already means "no
  // scheme".
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto scheme = uri.substr(0, colon);
  const bool valid = std::ranges::all_of(
      scheme, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
  return valid ? scheme : std::string_view{};
}

}  // namespace

// Every field except "args" must be present with its exact JSON type. Each refusal's text goes
// back to the page as the call's error, so it is written for the page.
std::expected<InvokeMessage, std::string> parse_invoke_message(std::string_view text) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    // The page's JSON.stringify writes a lone surrogate (a text cut inside a character) as an
    // escape that no UTF-8 text can hold.
    const bool lone_surrogate =
        std::string_view(error.what()).find("surrogate") != std::string_view::npos;
    // The two messages are told apart only by "surrogate" appearing in the library's error text.
    // Every other parse error gets the plain refusal.
    return std::unexpected(lone_surrogate
                               ? "Call refused: it holds text that is not valid Unicode (a lone "
                                 "surrogate, as when a text is cut inside a character)"
                               : "Call refused: it is not JSON text");
  }
  if (!json.is_object()) return std::unexpected("Call refused: it is not a JSON object");
  InvokeMessage message;
  const auto origin = json.find("origin");
  const auto top = json.find("top");
  const auto id = json.find("id");
  const auto command = json.find("command");
  if (origin == json.end() || !origin->is_string()) {
    return std::unexpected("Call refused: it names no origin");
  }
  if (top == json.end() || !top->is_boolean()) {
    return std::unexpected("Call refused: it does not say whether it comes from the top frame");
  }
  // Only non-negative integers pass. An id of 7 is accepted, but -1 (a signed integer) and 1.5 (a
  // float) are refused.
  if (id == json.end() || !id->is_number_unsigned()) {
    return std::unexpected("Call refused: its id is not a whole number from 0");
  }
  if (command == json.end() || !command->is_string()) {
    return std::unexpected("Call refused: its command name is not a text");
  }
  message.origin = origin->get<std::string>();
  message.top_frame = top->get<bool>();
  message.id = id->get<std::uint64_t>();
  message.command = command->get<std::string>();
  const auto arguments = json.find("args");
  // Missing or null arguments become an empty object, so a command that takes no arguments passes
  // the command table's object check. Any other value is kept as it is, and dispatch refuses it if
  // it is not an object.
  message.arguments =
      arguments == json.end() || arguments->is_null() ? nlohmann::json::object() : *arguments;
  return message;
}

// ordered_json keeps the keys in insertion order. A success with id 3 and value 5 dumps as
// {"id":3,"ok":true,"value":5}; a failure carries "error" in place of "value".
std::string reply_message(std::uint64_t id, const shell::CommandResult& result) {
  nlohmann::ordered_json reply{{"id", id}, {"ok", result.has_value()}};
  if (result) {
    reply["value"] = *result;
  } else {
    reply["error"] = result.error();
  }
  // The replace handler writes invalid UTF-8 in strings as U+FFFD instead of throwing, so any
  // result can be turned into a reply.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string origin_of(std::string_view uri) {
  const auto scheme = scheme_of(uri);
  if (scheme.empty() || uri.substr(scheme.size(), 3) != "://") return {};
  auto rest = uri.substr(scheme.size() + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // An authority holding '@' (user info) gets no origin, so it can never equal the app's origin.
  if (rest.empty() || rest.find('@') != std::string_view::npos) return {};
  return lower(scheme) + "://" + lower(rest);
}

// A mailto link needs at least one byte after "mailto:", so "mailto:" alone is false and
// "mailto:a@b" is true. An http or https link needs an origin as origin_of reads it. The scheme is
// compared lowercased, so "MAILTO:a" also counts.
bool is_external_link(std::string_view uri) {
  const auto scheme = lower(scheme_of(uri));
  if (scheme == "mailto") return uri.size() > scheme.size() + 1;
  return (scheme == "http" || scheme == "https") && !origin_of(uri).empty();
}

std::string content_security_policy(std::string_view update_server) {
  std::string connect = "connect-src 'self'";
  if (const auto origin = origin_of(update_server); !origin.empty()) connect += " " + origin;
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; font-src 'self' data:; media-src 'self' blob:; " +
         connect + "; frame-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'";
}

// The config goes in as a dumped JSON object, so quotes and backslashes in the server text arrive
// escaped inside a JavaScript object literal. The global is frozen, non-writable and
// non-configurable. listen makes one 'plugin:event|listen' call per event name, and every handler
// id resolves once that call settles. unlisten tells the program only when an event's last handler
// is removed.
std::string page_script(std::string_view update_server) {
  const std::string config = nlohmann::json{{"updateServer", update_server}}.dump();
  return R"JS((() => {
  const pending = new Map();
  // event name -> { handlers: Map<id, handler>, told: the program's answer to "listen" }
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  document.addEventListener('drevane:reply', (event) => {
    const reply = JSON.parse(event.detail);
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value); else call.reject(reply.error);
  });
  document.addEventListener('drevane:event', (event) => {
    const message = JSON.parse(event.detail);
    const entry = listeners.get(message.event);
    if (!entry) return;
    for (const handler of [...entry.handlers.values()]) {
      try { handler(message.payload); } catch (error) { console.error(error); }
    }
  });
  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    const detail = JSON.stringify({ id, command: String(command), args: args === undefined ? {} : args });
    document.dispatchEvent(new CustomEvent('drevane:invoke', { detail }));
  });
  // The program sends an event only while the page listens to it: it is told when an event gets
  // its first handler and when it loses its last one.
  const listen = (event, handler) => {
    const name = String(event);
    const id = nextListener++;
    let entry = listeners.get(name);
    if (!entry) {
      entry = { handlers: new Map(), told: invoke('plugin:event|listen', { event: name }) };
      listeners.set(name, entry);
    }
    entry.handlers.set(id, handler);
    return entry.told.then(() => id);
  };
  const unlisten = (event, id) => {
    const name = String(event);
    const entry = listeners.get(name);
    if (!entry || !entry.handlers.delete(id) || entry.handlers.size > 0) return Promise.resolve();
    listeners.delete(name);
    return invoke('plugin:event|unlisten', { event: name }).then(() => undefined);
  };
  const config = Object.freeze()JS" +
         config + R"JS();
  Object.defineProperty(window, '__DREVANE__', {
    value: Object.freeze({ invoke, listen, unlisten, config }),
    writable: false,
    configurable: false,
  });
})();
)JS";
}

// Reads each 'drevane:invoke' event and rebuilds the message with location.origin and its own
// top-frame check, so those two fields never come from the page's detail. A fulfilled post hands
// the handler's reply text straight back as 'drevane:reply'. A rejected post, as when
// parse_invoke_message refuses the call, becomes an error reply under the same id.
std::string bridge_script() {
  return R"JS((() => {
  const handler = window.webkit.messageHandlers.)JS" +
         std::string(kMessageHandler) + R"JS(;
  const top = window === window.top;
  const answer = (reply) => document.dispatchEvent(new CustomEvent('drevane:reply', { detail: reply }));
  document.addEventListener('drevane:invoke', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch (error) { return; }
    if (call === null || typeof call !== 'object') return;
    const message = JSON.stringify({ origin: location.origin, top, id: call.id, command: call.command, args: call.args });
    // A call the program cannot read is refused with its reason: every call is answered once.
    handler.postMessage(message).then(answer, (error) => {
      answer(JSON.stringify({ id: call.id, ok: false, error: String(error?.message ?? error) }));
    });
  });
})();
)JS";
}

// Makes one dispatch per event, in queue order. The payload is already JSON text and is spliced in
// unparsed: name "tick" with payload {"n":1} gives {"event":"tick","payload":{"n":1}}. That detail
// is then dumped again as a JSON string, which makes it a valid JavaScript string literal.
std::string event_delivery_script(std::span<const EventQueue::Event> events) {
  std::string script;
  for (const auto& event : events) {
    const std::string detail =
        "{\"event\":" + nlohmann::json(event.name).dump() + ",\"payload\":" + event.payload + "}";
    script +=
        "document.dispatchEvent(new CustomEvent('drevane:event', { detail: " +
        nlohmann::json(detail).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
        " }));\n";
  }
  // An empty span gives an empty script.
  return script;
}

}  // namespace shell_gtk
