#pragma once

#include <climits>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace platform {

// The longest path the system opens, in units of its native form: PATH_MAX less the NUL that ends
// it.
inline constexpr std::size_t max_path_length = PATH_MAX - 1;

// The most bytes a path in UTF-8 can have and still be within max_path_length in the native form:
// on Windows that form is UTF-16, whose units each stand for at most three bytes of UTF-8 (a
// character of four takes two units); elsewhere it is the bytes themselves. A bound to refuse a
// path early with; whether a path within it fits is for real_location to say.
#ifdef _WIN32
inline constexpr std::size_t max_utf8_path_bytes = 3 * max_path_length;
#else
inline constexpr std::size_t max_utf8_path_bytes = max_path_length;
#endif

// Where `path` really leads: every link, "." and ".." resolved in the part of it that exists, the
// rest taken as written. Nothing for a relative path, or one that cannot be resolved (a loop of
// links, a link that cannot be read, a path or a location longer than max_path_length). The work
// grows with the length of the path and of the links followed, not with its square: each part is
// looked up in the folder reached so far, never from the root again.
std::optional<std::filesystem::path> real_location(const std::filesystem::path& path);

}  // namespace platform
