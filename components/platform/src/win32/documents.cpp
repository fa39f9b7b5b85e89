/*
 * Looks up the user's Documents folder through the shell's known-folder lookup. It returns that
 * folder as a path, or a message with the failing HRESULT.
 */
#include "platform/documents.hpp"

#include <windows.h>

// initguid.h makes this file define FOLDERID_Documents itself (no uuid library needed).
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace platform {

std::expected<std::filesystem::path, std::string> documents_folder() {
  PWSTR raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
  if (FAILED(result)) {
    // The returned buffer is freed on failure as well, and a null one is accepted.
    CoTaskMemFree(raw);
    return std::unexpected("the Documents known folder is not available (HRESULT " +
                           std::to_string(static_cast<unsigned long>(result)) + ")");
  }
  // The path copies the text before the buffer is freed.
  std::filesystem::path folder(raw);
  CoTaskMemFree(raw);
  return folder;
}

}  // namespace platform
