#include "atomic_file_steps.hpp"

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "file_handle.hpp"
#include "wide_name.hpp"

// Paths go to the wide ("W") functions as the UTF-16 text std::filesystem::path holds on Windows,
// so that every name the user's folders may hold is reached.

namespace platform::atomic_file_steps {
namespace {

FileWriteError error_of(FileWriteError::Stage stage, DWORD code) {
  return {stage, code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS,
          system_error_text(code)};
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

FileHold::~FileHold() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::expected<FileHold, FileWriteError> write_new_file(const std::filesystem::path& path,
                                                       std::string_view bytes) {
  // CREATE_NEW: a new file, never an existing one. Shared only for its removal and new name: a
  // sweep of stale files cannot open it while it is held, move_into_place can.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    return std::unexpected(error_of(FileWriteError::Stage::Create, GetLastError()));
  }
  if (!write_all(file.get(), bytes) || !FlushFileBuffers(file.get())) {
    const DWORD code = GetLastError();
    DeleteFileW(path.c_str());  // gone once the handle closes
    return std::unexpected(error_of(FileWriteError::Stage::Write, code));
  }
  return FileHold(reinterpret_cast<std::intptr_t>(file.release()));
}

std::expected<void, FileWriteError> move_into_place(const std::filesystem::path& temporary,
                                                    const std::filesystem::path& target,
                                                    Placing placing) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when anything is at `target`.
  const DWORD flags =
      MOVEFILE_WRITE_THROUGH | (placing == Placing::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
    auto error = error_of(FileWriteError::Stage::Write, GetLastError());
    error.exists = error.exists && placing == Placing::CreateNew;
    return std::unexpected(error);
  }
  return {};
}

}  // namespace platform::atomic_file_steps
