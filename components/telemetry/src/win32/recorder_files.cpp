#include "recorder_files.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace telemetry {
namespace {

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

std::expected<ReadableFile, std::string> open_regular_file(const std::filesystem::path& path) {
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::unexpected(last_error().message());
  // A pipe or a device answers as such; only a file on a disk is read.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return std::unexpected(std::string("not a regular file"));
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size)) {
    const std::error_code error = last_error();
    ::CloseHandle(handle);
    return std::unexpected(error.message());
  }
  auto file = wrap_handle(handle, _O_RDONLY | _O_BINARY, "rb");
  if (!file) return std::unexpected(file.error().message());
  return ReadableFile{std::move(*file), static_cast<std::uintmax_t>(size.QuadPart)};
}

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
