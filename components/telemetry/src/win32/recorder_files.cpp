/*
 * Creates a new file on Windows for binary writing as a C stdio stream, and fails with file_exists
 * if the path already exists. Other processes may read the file while it is written. The Win32
 * handle becomes a C runtime descriptor and then a FILE*. Each failed step closes what was opened
 * so far, and the descriptor takes over ownership of the handle.
 */
#include "recorder_files.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace telemetry {
namespace {

// Reads the calling thread's last Win32 error, so it must run before any other API call replaces
// it.
std::error_code last_error() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

std::expected<UniqueFile, std::error_code> wrap_handle(HANDLE handle, int flags, const char* mode) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    ::CloseHandle(handle);
    return std::unexpected(std::make_error_code(std::errc::too_many_files_open));
  }
  UniqueFile file(::_fdopen(fd, mode));
  if (!file) {
    ::_close(fd);
    return std::unexpected(std::make_error_code(std::errc::too_many_files_open));
  }
  return file;
}

}  // namespace

std::expected<UniqueFile, std::error_code> create_exclusively(const std::filesystem::path& path) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_EXISTS) {
      return std::unexpected(std::make_error_code(std::errc::file_exists));
    }
    return std::unexpected(last_error());
  }
  return wrap_handle(handle, _O_WRONLY | _O_BINARY, "wb");
}

}  // namespace telemetry
