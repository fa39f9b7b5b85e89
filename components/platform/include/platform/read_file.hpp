#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// The largest data file the program reads: a preset or the settings are a few KiB, so a larger
// file is none of them.
inline constexpr std::size_t max_data_file_size = 1024 * 1024;

// Why a file could not be read.
struct FileReadError {
  bool missing = false;  // nothing is at the path
  std::string message;   // the system's text, or what is wrong with the file
};

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A regular file open for binary reading, and its size when it was opened.
struct RegularFile {
  std::unique_ptr<std::FILE, CloseFile> handle;
  std::uintmax_t size = 0;
};

// Opens `path` for binary reading without ever waiting on it: a FIFO without a writer would hold
// the caller for good, a device never ends. Anything but a regular file (on Windows, a file on a
// disk) is refused unopened, with a text that says why.
std::expected<RegularFile, FileReadError> open_regular_file(const std::filesystem::path& path);

// The whole content of `path`, read without ever waiting on it: only a regular file of at most
// `max_bytes` is read. Anything else (a FIFO, a device, a folder, a larger file) is refused
// unread, with a text that says why.
std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes);

// read_regular_file, refusing content that is not valid UTF-8 as well.
std::expected<std::string, FileReadError> read_text_file(
    const std::filesystem::path& path, std::size_t max_bytes = max_data_file_size);

}  // namespace platform
