#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace whole_program {

// A program started for the bench with its standard output and error appended to `log`, in a
// process group of its own; ended (SIGTERM to its group, then reaped) when the object goes.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& arguments, const std::filesystem::path& log);
  ~Spawned();
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  pid_t pid() const { return pid_; }
  // Whether the program still runs (it is reaped when it has ended).
  bool running();
  void stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace whole_program
