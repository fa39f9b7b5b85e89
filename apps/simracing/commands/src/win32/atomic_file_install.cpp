/*
 * Windows parts of the atomic file write. sync_to_disk flushes a written stdio file to disk
 * through its descriptor. install then moves the finished temporary file onto the target, and
 * overwrites an existing target only when replace is set.
 */
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "atomic_file.hpp"

namespace commands::detail {

std::expected<void, std::string> sync_to_disk(std::FILE* file) {
  if (::_commit(::_fileno(file)) != 0) return std::unexpected(system_error_text(errno));
  return {};
}

std::expected<void, std::string> install(const std::filesystem::path& temporary,
                                         const std::filesystem::path& target, bool replace) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  if (!::MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
    return std::unexpected(std::system_category().message(static_cast<int>(::GetLastError())));
  }
  return {};
}

}  // namespace commands::detail
