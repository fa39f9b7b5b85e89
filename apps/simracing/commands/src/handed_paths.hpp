#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace commands {

// The files and folders outside the data folder that the program has told the page about (where
// an export was written, where recordings go, which recording replays): the only such places
// open_folder shows. Each is kept as the real location it had when it was handed, so a link put
// in its place later is judged by where the link leads. Written from the dialogs' workers, read
// on the main thread.
class HandedPaths {
 public:
  void add(const std::filesystem::path& path);
  // Whether `location`, a real location, is one that was handed.
  bool contains(const std::filesystem::path& location) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> locations_;
};

}  // namespace commands
