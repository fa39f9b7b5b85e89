#include "platform/atomic_file.hpp"

#include <random>
#include <system_error>

#include "atomic_file_steps.hpp"
#include "temporary_name.hpp"

namespace platform {
namespace {

using atomic_file_steps::Placing;

// How many temporary names are tried when each one is taken already (only a left-over file of an
// earlier run or another writer could take one).
constexpr int kNameAttempts = 16;

// A temporary name beside `target` that no other writer uses.
std::filesystem::path random_temporary_beside(const std::filesystem::path& target) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  return temporary_beside(target, random());
}

std::expected<void, FileWriteError> write_into_place(const std::filesystem::path& target,
                                                     std::string_view bytes, Placing placing) {
  for (int attempt = 1;; ++attempt) {
    const std::filesystem::path temporary = random_temporary_beside(target);
    // Held until it is in place or removed again, so that no sweep of stale files takes it; a
    // failed write leaves nothing of ours at `temporary`.
    auto written = atomic_file_steps::write_new_file(temporary, bytes);
    if (!written) {
      if (written.error().stage == FileWriteError::Stage::Create) {
        if (written.error().exists && attempt < kNameAttempts) continue;
        written.error().exists = false;  // a taken temporary name says nothing about the target
      }
      return std::unexpected(std::move(written.error()));
    }
    auto done = atomic_file_steps::move_into_place(temporary, target, placing);
    if (!done) {
      // The move already failed; a temporary file that cannot be removed either changes nothing
      // in what the caller is told.
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
    }
    return done;
  }
}

}  // namespace

std::expected<void, FileWriteError> replace_file(const std::filesystem::path& target,
                                                 std::string_view bytes) {
  return write_into_place(target, bytes, Placing::Replace);
}

std::expected<void, FileWriteError> create_new_file(const std::filesystem::path& target,
                                                    std::string_view bytes) {
  return write_into_place(target, bytes, Placing::CreateNew);
}

StaleFiles remove_stale_temporary_files(const std::filesystem::path& folder) {
  return remove_stale_files(folder, is_temporary_name, "temporary file");
}

}  // namespace platform
