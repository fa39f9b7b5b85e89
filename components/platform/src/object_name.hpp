#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace platform {

// The bare NAME of a kernel object called "Local\NAME" (or plain "NAME"): non-empty, at most
// 200 characters, without path separators or NUL. Both the Windows and the POSIX side accept
// exactly the same names.
std::expected<std::string, std::string> object_base_name(std::string_view name);

}  // namespace platform
