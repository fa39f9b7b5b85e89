#include "platform/read_file.hpp"

#include <windows.h>

#include <string>
#include <utility>

#include "file_handle.hpp"
#include "read_refusal.hpp"
#include "wide_name.hpp"

namespace platform {
namespace {

std::unexpected<FileReadError> failure(DWORD code) {
  return std::unexpected(FileReadError{code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND,
                                       system_error_text(code)});
}

std::unexpected<FileReadError> refusal(std::string message) {
  return std::unexpected(FileReadError{false, std::move(message)});
}

}  // namespace

std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
  // Shared for writing and deleting too, so that a writer replacing the file is not refused.
  const FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure(GetLastError());
  // A pipe or a device answers as such; only a file on a disk is read.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return refusal(read_refusal::kNotRegular);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return failure(GetLastError());
  if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
    return refusal(read_refusal::too_large(max_bytes));
  }
  // The file may grow while it is read: the bound holds for what is read, not only for its size.
  std::string content;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return failure(GetLastError());
    if (got == 0) return content;
    content.append(buffer, got);
    if (content.size() > max_bytes) return refusal(read_refusal::too_large(max_bytes));
  }
}

}  // namespace platform
