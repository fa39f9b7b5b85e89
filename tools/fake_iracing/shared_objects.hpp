#pragma once

#include <semaphore.h>

#include <cstddef>
#include <span>
#include <string>

namespace fake_iracing {

// A shared-memory object created (or taken over) for writing and unlinked when this goes away,
// so that readers see it exactly while the fake game runs.
class OwnedSharedMemory {
 public:
  OwnedSharedMemory(std::string name, std::size_t size);
  ~OwnedSharedMemory();
  OwnedSharedMemory(const OwnedSharedMemory&) = delete;
  OwnedSharedMemory& operator=(const OwnedSharedMemory&) = delete;

  std::span<std::byte> bytes() { return {static_cast<std::byte*>(data_), size_}; }

 private:
  std::string name_;
  std::size_t size_;
  int fd_ = -1;
  void* data_ = nullptr;
};

// A named semaphore posted once per new sample; unlinked when this goes away.
class OwnedSemaphore {
 public:
  explicit OwnedSemaphore(std::string name);
  ~OwnedSemaphore();
  OwnedSemaphore(const OwnedSemaphore&) = delete;
  OwnedSemaphore& operator=(const OwnedSemaphore&) = delete;

  void post();

 private:
  std::string name_;
  sem_t* semaphore_ = SEM_FAILED;
};

// The POSIX name of a Windows object name: "Local\NAME" becomes "/NAME".
std::string posix_object_name(std::string_view windows_name);

}  // namespace fake_iracing
