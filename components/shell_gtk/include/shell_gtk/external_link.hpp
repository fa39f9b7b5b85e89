#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace shell_gtk {

// The longest link handed to the desktop. The front end's own links are well under 200 bytes;
// 8000 bytes is what HTTP asks every party to accept in a URI (RFC 9110, 4.1), so no real link is
// refused, while a page cannot push an address of any size through the desktop's handler.
inline constexpr std::size_t kMaxExternalLinkBytes = 8000;

// Whether `uri` may go to the desktop's default handler: an http, https or mailto link of at most
// kMaxExternalLinkBytes without control characters (C0, DEL or C1 in UTF-8), which a handler
// could take for the end of the address or for an option of its own. The error says why not.
std::expected<void, std::string> check_external_link(std::string_view uri);

// Hands a link that passes check_external_link to the desktop's default handler (no shell is
// involved). Any other link is refused without starting anything.
std::expected<void, std::string> open_external_link(std::string_view uri);

}  // namespace shell_gtk
