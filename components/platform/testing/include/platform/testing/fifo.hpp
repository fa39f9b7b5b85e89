#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform::testing {

// A FIFO that nobody writes to, where a reader looks for a file: a plain open of it waits for a
// writer, for good. It is removed when it goes. POSIX only.
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
  }
  ~Fifo() { ::unlink(path_.c_str()); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  // Lets a reader that waits on the FIFO go: opens the writing end (which only works while a
  // reader has it open) and closes it again, so that the reader reads the end of the data.
  void release() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

  // What `call` returns when it finishes within `limit`; otherwise nothing, once `call`, let go
  // by the FIFO, has finished after all (so that a reader that waits fails the test instead of
  // hanging it).
  template <typename Call>
  auto finishes(Call call, std::chrono::milliseconds limit = std::chrono::seconds(5)) const
      -> std::optional<decltype(call())> {
    auto result = std::async(std::launch::async, std::move(call));
    if (result.wait_for(limit) == std::future_status::ready) return result.get();
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) release();
    return std::nullopt;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::testing
