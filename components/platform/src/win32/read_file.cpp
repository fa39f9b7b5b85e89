#include "platform/read_file.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>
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

}  // namespace

std::expected<RegularFile, FileReadError> open_regular_file(const std::filesystem::path& path) {
  // Shared for writing and deleting too, so that a writer replacing the file is not refused.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure(GetLastError());
  // A pipe or a device answers as such; only a file on a disk is opened.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    return std::unexpected(FileReadError{false, read_refusal::kNotRegular});
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return failure(GetLastError());
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return std::unexpected(FileReadError{false, std::generic_category().message(errno)});
  file.release();  // the descriptor owns the handle now
  std::unique_ptr<std::FILE, CloseFile> handle(_fdopen(fd, "rb"));
  if (!handle) {
    const int code = errno;
    _close(fd);
    return std::unexpected(FileReadError{false, std::generic_category().message(code)});
  }
  return RegularFile{std::move(handle), static_cast<std::uintmax_t>(size.QuadPart)};
}

}  // namespace platform
