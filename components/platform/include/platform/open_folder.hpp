#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// Shows `path` in the desktop's file manager with the item selected, without waiting for it.
// Windows: "explorer" with the arguments "/select," and the path. Elsewhere: the file manager's
// ShowItems call over the session bus (through gdbus), and when that fails, the default handler
// (xdg-open) on the folder itself (the path when it is a folder, else the folder holding it). Each
// program is started from an argument list, never through a shell. The error is the system's text
// when nothing could be started.
std::expected<void, std::string> open_folder(const std::filesystem::path& path);

}  // namespace platform
