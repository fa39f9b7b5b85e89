/*
 * Reads a whole regular file into a string under a byte limit, and checks text files for valid
 * UTF-8. The size from open_regular_file refuses an oversized file before any reading. The loop
 * checks the limit again after each 16 KiB chunk.
 */
#include "platform/read_file.hpp"

#include <cerrno>
#include <system_error>

#include "platform/file_name.hpp"
#include "read_refusal.hpp"

namespace platform {
namespace {

std::unexpected<FileReadError> refusal(std::string message) {
  return std::unexpected(FileReadError{false, std::move(message)});
}

}  // namespace

std::expected<std::string, FileReadError> read_regular_file(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
  auto file = open_regular_file(path);
  if (!file) return std::unexpected(std::move(file.error()));
  if (file->size > max_bytes) return refusal(read_refusal::too_large(max_bytes));
  // The file may grow while it is read: the bound holds for what is read, not only for its size.
  std::string content;
  char buffer[16384];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file->handle.get());
    content.append(buffer, got);
    if (content.size() > max_bytes) return refusal(read_refusal::too_large(max_bytes));
    // A short chunk means end of file or an error, and ferror tells them apart; a file of exactly
    // 16384 bytes takes a second fread that returns 0.
    if (got < sizeof buffer) {
      if (std::ferror(file->handle.get())) return refusal(std::generic_category().message(errno));
      return content;
    }
  }
}

std::expected<std::string, FileReadError> read_text_file(const std::filesystem::path& path,
                                                         std::size_t max_bytes) {
  auto text = read_regular_file(path, max_bytes);
  // A refusal from the read passes through unchanged; only text that was read in full is checked.
  if (text && !is_valid_utf8(*text)) {
    return std::unexpected(FileReadError{false, "stream did not contain valid UTF-8"});
  }
  return text;
}

}  // namespace platform
