#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "telemetry/gzip_writer.hpp"

namespace telemetry {

// Creates a new file for binary writing; fails with errc::file_exists when the path is taken, so
// two writers never share one file.
std::expected<UniqueFile, std::error_code> create_exclusively(const std::filesystem::path& path);

}  // namespace telemetry
