#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

#include "telemetry/gzip_writer.hpp"

namespace telemetry {

// An existing regular file opened for binary reading, and its size.
struct ReadableFile {
  UniqueFile handle;
  std::uintmax_t size = 0;
};

// Opens `path` for reading without ever waiting on it: a FIFO without a writer would hold the
// caller for good, a device never ends. Anything but a regular file is refused unread ("not a
// regular file"); other errors are the system's text.
std::expected<ReadableFile, std::string> open_regular_file(const std::filesystem::path& path);

// Creates a new file for binary writing; fails with errc::file_exists when the path is taken, so
// two writers never share one file.
std::expected<UniqueFile, std::error_code> create_exclusively(const std::filesystem::path& path);

}  // namespace telemetry
