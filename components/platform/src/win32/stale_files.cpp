#include "platform/stale_files.hpp"

#include <windows.h>

#include <cstddef>
#include <expected>
#include <string>

#include "file_handle.hpp"
#include "wide_name.hpp"

namespace platform {
namespace {

constexpr DWORD kNotRegular =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

// Removes `path` when it is a regular file that no one has open: true when removed, false when
// kept, an error when it could not be opened or removed. A writer holds its file open without
// sharing, so the open fails while it writes; a link (a reparse point) is opened as itself.
std::expected<bool, std::string> remove_if_stale(const std::filesystem::path& path,
                                                 std::string_view what) {
  const auto failed = [&](std::string_view verb, DWORD code) {
    return std::unexpected("cannot " + std::string(verb) + " the stale " + std::string(what) + " " +
                           path.string() + ": " + system_error_text(code));
  };
  FileHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_FILE_NOT_FOUND) return false;
    return failed("open", code);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information))
    return failed("look at", GetLastError());
  if ((information.dwFileAttributes & kNotRegular) != 0) return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                  sizeof disposition)) {
    return failed("remove", GetLastError());
  }
  return true;
}

// A name as UTF-8, for the name test; an unpaired surrogate becomes U+FFFD.
std::string utf8_name(const wchar_t* name) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), length, nullptr, nullptr);
  text.pop_back();  // the terminating NUL
  return text;
}

}  // namespace

StaleFiles remove_stale_files(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& is_stale_name,
                              std::string_view what) {
  StaleFiles stale;
  WIN32_FIND_DATAW found{};
  const HANDLE listing = FindFirstFileW((folder / L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      stale.failures.push_back("cannot look for stale " + std::string(what) + "s in " +
                               folder.string() + ": " + system_error_text(code));
    }
    return stale;
  }
  do {
    if ((found.dwFileAttributes & kNotRegular) != 0) continue;
    if (!is_stale_name(utf8_name(found.cFileName))) continue;
    const std::filesystem::path name(found.cFileName);
    const auto removed = remove_if_stale(folder / name, what);
    if (!removed) {
      stale.failures.push_back(removed.error());
    } else if (*removed) {
      stale.removed.push_back(folder / name);
    }
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return stale;
}

}  // namespace platform
