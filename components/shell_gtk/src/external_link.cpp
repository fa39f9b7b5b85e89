#include "shell_gtk/external_link.hpp"

#include <gio/gio.h>

#include "shell_gtk/bridge_protocol.hpp"

namespace shell_gtk {

std::expected<void, std::string> open_external_link(std::string_view uri) {
  if (!is_external_link(uri)) return std::unexpected("only http, https and mailto links open");
  const std::string text(uri);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) {
    std::string message = error != nullptr ? error->message : "no handler";
    g_clear_error(&error);
    return std::unexpected(message);
  }
  return {};
}

}  // namespace shell_gtk
