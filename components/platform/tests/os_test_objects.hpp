#pragma once

// The writer's side of a named page and a named event, made the way a game makes them on each
// OS, so that the tests can open them through the platform API.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform::testing {

// A name that no other test process uses: "Local\drevane_test_<pid>_<n>_<tag>".
inline std::string unique_object_name(const std::string& tag) {
  static std::atomic<int> counter{0};
#ifdef _WIN32
  const auto pid = static_cast<unsigned long>(GetCurrentProcessId());
#else
  const auto pid = static_cast<unsigned long>(getpid());
#endif
  return "Local\\drevane_test_" + std::to_string(pid) + "_" + std::to_string(counter++) + "_" + tag;
}

inline std::string base_of(const std::string& name) { return name.substr(std::strlen("Local\\")); }

class TestPage {
 public:
  TestPage(const std::string& name, std::size_t size) {
#ifdef _WIN32
    const std::string base = "Local\\" + base_of(name);
    handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 static_cast<DWORD>(size), base.c_str());
    if (!handle_) throw std::runtime_error("CreateFileMapping failed");
    view_ = static_cast<std::byte*>(MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, size));
    if (!view_) throw std::runtime_error("MapViewOfFile failed");
#else
    object_ = "/" + base_of(name);
    fd_ = shm_open(object_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    if (fd_ < 0) throw std::runtime_error("shm_open failed");
    resize(size);
#endif
  }
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;
  ~TestPage() {
#ifdef _WIN32
    UnmapViewOfFile(view_);
    CloseHandle(handle_);
#else
    close(fd_);
    shm_unlink(object_.c_str());
#endif
  }

  // Written through the descriptor on POSIX, where the page may be resized under a mapping.
  void write(std::size_t offset, const void* data, std::size_t length) {
#ifdef _WIN32
    std::memcpy(view_ + offset, data, length);
#else
    if (pwrite(fd_, data, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length)) {
      throw std::runtime_error("pwrite failed");
    }
#endif
  }

#ifndef _WIN32
  // Shrinks or grows the page, as a game may at any time (a section on Windows cannot).
  void resize(std::size_t size) {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) throw std::runtime_error("ftruncate failed");
  }
#endif

 private:
#ifdef _WIN32
  std::byte* view_ = nullptr;
  HANDLE handle_ = nullptr;
#else
  int fd_ = -1;
  std::string object_;
#endif
};

class TestEvent {
 public:
  explicit TestEvent(const std::string& name) {
#ifdef _WIN32
    const std::string base = "Local\\" + base_of(name);
    handle_ = CreateEventA(nullptr, FALSE, FALSE, base.c_str());
    if (!handle_) throw std::runtime_error("CreateEvent failed");
#else
    object_ = "/" + base_of(name);
    semaphore_ = sem_open(object_.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (semaphore_ == SEM_FAILED) throw std::runtime_error("sem_open failed");
#endif
  }
  TestEvent(const TestEvent&) = delete;
  TestEvent& operator=(const TestEvent&) = delete;
  ~TestEvent() {
#ifdef _WIN32
    CloseHandle(handle_);
#else
    sem_close(semaphore_);
    sem_unlink(object_.c_str());
#endif
  }

  void signal() {
#ifdef _WIN32
    SetEvent(handle_);
#else
    sem_post(semaphore_);
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = nullptr;
#else
  std::string object_;
  sem_t* semaphore_ = nullptr;
#endif
};

}  // namespace platform::testing
