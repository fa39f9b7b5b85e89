/*
 * Owns the POSIX objects the fake game shares with readers. OwnedSharedMemory creates or opens a
 * shared-memory object, sizes it and maps it. OwnedSemaphore opens a named semaphore. Each
 * destructor unmaps or closes its object and unlinks the name. Failed set-up steps close and
 * unlink what they had already opened before throwing. posix_object_name turns Windows-style names
 * into POSIX ones.
 */
#include "shared_objects.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fake_iracing {
namespace {

std::runtime_error os_error(const std::string& what, const std::string& name) {
  // strerror reads errno as it is now. Callers therefore build the error before close or unlink
  // can change errno.
  return std::runtime_error(what + " " + name + ": " + std::strerror(errno));
}

}  // namespace

OwnedSharedMemory::OwnedSharedMemory(std::string name, std::size_t size)
    : name_(std::move(name)), size_(size) {
  // Without O_EXCL, an existing object of the same name is opened and taken over.
  fd_ = shm_open(name_.c_str(), O_CREAT | O_RDWR, 0644);
  if (fd_ < 0) throw os_error("cannot create shared memory", name_);
  // ftruncate sets the object's size, and POSIX zero-fills any bytes it adds.
  if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
    const auto error = os_error("cannot size shared memory", name_);
    close(fd_);
    shm_unlink(name_.c_str());
    throw error;
  }
  data_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (data_ == MAP_FAILED) {
    const auto error = os_error("cannot map shared memory", name_);
    close(fd_);
    shm_unlink(name_.c_str());
    throw error;
  }
}

OwnedSharedMemory::~OwnedSharedMemory() {
  munmap(data_, size_);
  close(fd_);
  shm_unlink(name_.c_str());
}

OwnedSemaphore::OwnedSemaphore(std::string name) : name_(std::move(name)) {
  // The count starts at 0. Without O_EXCL, an existing semaphore is opened with its current count,
  // and the initial value is ignored.
  semaphore_ = sem_open(name_.c_str(), O_CREAT, 0644, 0);
  if (semaphore_ == SEM_FAILED) throw os_error("cannot create semaphore", name_);
}

OwnedSemaphore::~OwnedSemaphore() {
  sem_close(semaphore_);
  sem_unlink(name_.c_str());
}

void OwnedSemaphore::post() { sem_post(semaphore_); }

std::string posix_object_name(std::string_view windows_name) {
  constexpr std::string_view kLocal = "Local\\";
  // "Local\\X" becomes "/X", and a name without the prefix only gains the leading "/".
  if (windows_name.starts_with(kLocal)) windows_name.remove_prefix(kLocal.size());
  return "/" + std::string(windows_name);
}

}  // namespace fake_iracing
