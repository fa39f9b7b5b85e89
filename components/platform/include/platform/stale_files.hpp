#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What remove_stale_files() did: the files it removed, and what it failed to do.
struct StaleFiles {
  std::vector<std::filesystem::path> removed;
  std::vector<std::string> failures;
};

// Removes from `folder` the files that writers killed before they finished left behind: regular
// files whose name `is_stale_name` takes and that no one holds (a writer holds its file locked,
// on Windows open without sharing, for as long as it writes). Links, folders, other names and
// the files of writes going on, in this process or another, are kept; no link is followed out of
// the folder, and no lock is waited for. `what` names such a file in the failures' texts ("update
// file"). A folder that is not there has nothing to remove.
StaleFiles remove_stale_files(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& is_stale_name,
                              std::string_view what);

#ifndef _WIN32
// The writer's side: takes a file just made, open as `descriptor`, out of the sweep's reach for as
// long as the descriptor stays open (it is locked). False when a sweep held it, or held it and
// removed it, before this call; the sweep that holds it removes it. Where the file system has no
// locks the file goes unlocked: a sweep cannot lock it there either, so it never removes it.
bool hold_new_file(int descriptor);
#endif

}  // namespace platform
