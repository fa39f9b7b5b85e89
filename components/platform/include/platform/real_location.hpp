#pragma once

#include <climits>
#include <cstddef>
#include <filesystem>
#include <optional>

namespace platform {

// The longest path the system opens, in units of its native form: PATH_MAX less the NUL that ends
// it.
inline constexpr std::size_t max_path_length = PATH_MAX - 1;

// Where `path` really leads: every link, "." and ".." resolved in the part of it that exists, the
// rest taken as written. Nothing for a relative path, or one that cannot be resolved (a loop of
// links, a link that cannot be read, a path or a location longer than max_path_length). The work
// grows with the length of the path and of the links followed, not with its square: each part is
// looked up in the folder reached so far, never from the root again.
std::optional<std::filesystem::path> real_location(const std::filesystem::path& path);

}  // namespace platform
