#include "platform/read_file.hpp"

#include "platform/file_name.hpp"

namespace platform {

std::expected<std::string, FileReadError> read_text_file(const std::filesystem::path& path,
                                                         std::size_t max_bytes) {
  auto text = read_regular_file(path, max_bytes);
  if (text && !is_valid_utf8(*text)) {
    return std::unexpected(FileReadError{false, "stream did not contain valid UTF-8"});
  }
  return text;
}

}  // namespace platform
