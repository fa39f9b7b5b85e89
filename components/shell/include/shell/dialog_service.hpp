#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct FileFilter {
  std::string name;                     // "JSON"
  std::vector<std::string> extensions;  // {"json"}, without dots
};

struct FileDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::string> suggested_name;  // save dialogs only
};

// The chosen path, or nothing when the user cancelled.
using FileDialogCallback = std::function<void(std::optional<std::filesystem::path>)>;

// Native open and save dialogs. Both return at once; the callback runs later on a worker thread
// (never on the main thread), exactly once per request.
class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual void pick_file(FileDialogRequest request, FileDialogCallback done) = 0;
  virtual void save_file(FileDialogRequest request, FileDialogCallback done) = 0;
};

}  // namespace shell
