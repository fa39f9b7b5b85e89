#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace shell_gtk {

// Hands an http, https or mailto link to the desktop's default handler (no shell is involved).
// Any other link is refused without starting anything.
std::expected<void, std::string> open_external_link(std::string_view uri);

}  // namespace shell_gtk
