/*
 * Maps a whole file read-only and private with mmap. MappedFile gets the address and size, and its
 * destructor unmaps them. Moving nulls the source, so only one object ever unmaps a mapping.
 */
#include "mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace updater::details {

std::expected<MappedFile, std::string> MappedFile::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected("the downloaded file cannot be read");
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return std::unexpected("the downloaded file cannot be read");
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // mmap rejects a zero length, so an empty file is given a null, zero-size view instead; the
  // destructor skips munmap for it.
  if (size == 0) {
    ::close(fd);
    return MappedFile(nullptr, 0);
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (data == MAP_FAILED) return std::unexpected("the downloaded file cannot be mapped");
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace updater::details
