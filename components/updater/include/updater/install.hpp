#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace updater {

// The file of the running program (symbolic links resolved).
std::expected<std::filesystem::path, std::string> running_program();

// A new file for `target`, written beside it piece by piece and put in its place only by
// install(): until then the target is untouched. The new file is removed when the StagedFile goes
// without having been installed, whatever ended it. It is named "<target's name>.update-" and six
// letters or digits, and held locked for as long as the StagedFile has it (an exclusive advisory
// lock), which tells it from one a killed process left behind.
class StagedFile {
 public:
  // Creates the new file in the folder of `target` (links resolved), which must be an existing
  // regular file.
  static std::expected<StagedFile, std::string> create(const std::filesystem::path& target);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();

  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
  // Where the bytes written so far can be read back (to verify them), and how many there are.
  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

  // Gives the new file the target's permission bits, syncs it and renames it over the target.
  std::expected<void, std::string> install();

 private:
  StagedFile(int fd, std::filesystem::path path, std::filesystem::path target, unsigned mode)
      : fd_(fd), path_(std::move(path)), target_(std::move(target)), mode_(mode) {}

  int fd_;                      // -1 once closed
  std::filesystem::path path_;  // empty once installed or moved from
  std::filesystem::path target_;
  unsigned mode_;
  std::uint64_t size_ = 0;
};

// What remove_stale_updates() did: the files it removed, and what it failed to do.
struct StaleUpdates {
  std::vector<std::filesystem::path> removed;
  std::vector<std::string> failures;
};

// Removes the new files that StagedFiles of `target` left beside it without removing them (their
// process was killed): regular files of the StagedFile name pattern in the folder of `target`
// (links resolved) that no one holds locked. Links, folders, other names and the file of a download
// still going on (in this process or another) are kept; no link is followed out of the folder, and
// no lock is waited for.
StaleUpdates remove_stale_updates(const std::filesystem::path& target);

}  // namespace updater
