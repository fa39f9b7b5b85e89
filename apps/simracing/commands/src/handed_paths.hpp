#pragma once

#include <mutex>
#include <set>
#include <string>

namespace commands {

// The paths of files and folders outside the data folder that the program has told the page
// about (where an export was written, where recordings go, which recording replays): the only
// such paths open_folder shows. Written from the dialogs' workers, read on the main thread.
class HandedPaths {
 public:
  void add(const std::string& path) {
    std::lock_guard lock(mutex_);
    paths_.insert(path);
  }
  bool contains(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return paths_.contains(path);
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

}  // namespace commands
