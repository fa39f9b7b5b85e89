/*
 * Decides whether a link may be handed to the desktop's default handler, and hands it over.
 * check_external_link requires an http, https or mailto link, a bounded length and no control
 * characters. open_external_link launches only after that check passes, and it returns GLib's
 * error message when the launch fails.
 */
#include "shell_gtk/external_link.hpp"

#include <gio/gio.h>

#include "shell_gtk/bridge_protocol.hpp"

namespace shell_gtk {
namespace {

bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // This catches C0 control characters and DEL, one byte each.
    if (byte < 0x20 || byte == 0x7f) return true;
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

}  // namespace

std::expected<void, std::string> check_external_link(std::string_view uri) {
  if (!is_external_link(uri)) return std::unexpected("only http, https and mailto links open");
  if (uri.size() > kMaxExternalLinkBytes) {
    return std::unexpected("the link is longer than " + std::to_string(kMaxExternalLinkBytes) +
                           " bytes");
  }
  if (has_control_character(uri)) return std::unexpected("the link contains control characters");
  return {};
}

std::expected<void, std::string> open_external_link(std::string_view uri) {
  if (auto allowed = check_external_link(uri); !allowed) return allowed;
  const std::string text(uri);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    // The launch can fail without setting an error, so "no handler" stands in as the message.
    std::string message = error != nullptr ? error->message : "no handler";
    g_clear_error(&error);
    return std::unexpected(message);
  }
  return {};
}

}  // namespace shell_gtk
