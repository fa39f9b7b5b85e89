/*
 * Writes a file so that it changes all at once. write_then_install puts the content into a freshly
 * created hidden file in the target's folder and flushes it to the system and then to disk. Only
 * then does detail::install give it the target's name, replacing an existing target or refusing
 * it. replace_file and create_file differ only in that flag, and any failed step removes the
 * temporary file and returns the system's error text.
 */
#include "atomic_file.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

namespace commands {
namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

// A name no other writer uses: hidden, beside the target, and never ending in ".json", so that
// the folder listings take a left-over one for no preset.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  // The counter tells apart names made in one process even when the clock reading repeats, and the
  // seed and the time make clashes with other processes unlikely.
  static std::atomic<unsigned> counter{0};
  static const unsigned long long seed = std::random_device{}();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(seed ^ static_cast<unsigned long long>(stamp)) +
                                 "_" + std::to_string(counter++));
}

std::expected<void, std::string> write_whole(const std::filesystem::path& temporary,
                                             std::string_view content) {
  errno = 0;
  // "x": created exclusively, never an existing file followed through a planted link.
  FileHandle file(std::fopen(temporary.string().c_str(), "wbx"));
  if (!file) return std::unexpected(detail::system_error_text(errno));
  if (!content.empty() &&
      std::fwrite(content.data(), 1, content.size(), file.get()) != content.size()) {
    return std::unexpected(detail::system_error_text(errno));
  }
  if (std::fflush(file.get()) != 0) return std::unexpected(detail::system_error_text(errno));
  if (auto synced = detail::sync_to_disk(file.get()); !synced) return synced;
  // release takes the file out of the handle so it is not closed twice, and a failing fclose is
  // still reported; on the earlier returns the handle closes the file itself.
  if (std::fclose(file.release()) != 0) return std::unexpected(detail::system_error_text(errno));
  return {};
}

std::expected<void, std::string> write_then_install(const std::filesystem::path& target,
                                                    std::string_view content, bool replace) {
  const std::filesystem::path temporary = temporary_beside(target);
  auto done = write_whole(temporary, content);
  if (done) done = detail::install(temporary, target, replace);
  if (!done) {
    // A failed removal is ignored, so the write or install error is the one returned.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  return done;
}

}  // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::string_view content) {
  return write_then_install(target, content, true);
}

std::expected<void, std::string> create_file(const std::filesystem::path& target,
                                             std::string_view content) {
  return write_then_install(target, content, false);
}

std::string detail::system_error_text(int error) { return std::generic_category().message(error); }

}  // namespace commands
