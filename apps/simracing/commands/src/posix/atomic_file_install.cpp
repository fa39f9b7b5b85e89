#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "atomic_file.hpp"

namespace commands::detail {

std::expected<void, std::string> sync_to_disk(std::FILE* file) {
  if (::fsync(::fileno(file)) != 0) return std::unexpected(system_error_text(errno));
  return {};
}

std::expected<void, std::string> install(const std::filesystem::path& temporary,
                                         const std::filesystem::path& target, bool replace) {
  if (replace) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      return std::unexpected(system_error_text(errno));
    }
    return {};
  }
  // A second name for the finished file; link refuses an existing target, so nothing is replaced.
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  ::unlink(temporary.c_str());
  return {};
}

}  // namespace commands::detail
