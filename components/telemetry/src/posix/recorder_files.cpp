/*
 * Creates a file only if its path does not already exist and wraps the descriptor in a stdio
 * stream, reporting either step's failure as a generic-category error code.
 */
#include "recorder_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace telemetry {

std::expected<UniqueFile, std::error_code> create_exclusively(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  UniqueFile file(::fdopen(fd, "wb"));
  if (!file) {
    // errno is saved before close so that closing the descriptor cannot replace the reason fdopen
    // failed.
    const int error = errno;
    ::close(fd);
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  return file;
}

}  // namespace telemetry
