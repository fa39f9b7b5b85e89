#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// The user's Documents folder: the known folder on Windows; elsewhere $XDG_DOCUMENTS_DIR, else
// the user-dirs entry, else $HOME/Documents.
std::expected<std::filesystem::path, std::string> documents_folder();

}  // namespace platform
