// open_folder: shows in the file manager only what the program itself handed to the page.
#include <system_error>

#include "command_bodies.hpp"
#include "handed_paths.hpp"

namespace commands {
namespace {

// Whether `path` is the data folder or lies inside it, by its text: a ".." that leads out of the
// folder leads out of it here too.
bool in_data_folder(const Files& files, const std::filesystem::path& path) {
  const auto config = files.config_folder();
  if (!config || !path.is_absolute()) return false;
  const auto relative = path.lexically_normal().lexically_relative(config->parent_path());
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

CommandResult open_folder(const FolderContext& context, const std::string& path) {
  // The system would see the path only up to the NUL, the opener the whole of it.
  if (path.find('\0') != std::string::npos) return reject("The path contains a NUL character");
  if (!context.handed->contains(path) && !in_data_folder(context.files, path)) {
    return reject("Only the program's data folder and the files it exported or recorded open");
  }
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return reject("Path does not exist");
  if (auto opened = (*context.opener)(path); !opened) return reject(opened.error());
  return answer_null();
}

}  // namespace commands
