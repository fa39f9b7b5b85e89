// open_folder: shows in the file manager only what the program itself handed to the page.
#include <string>
#include <system_error>

#include "command_bodies.hpp"
#include "handed_paths.hpp"
#include "platform/real_location.hpp"

namespace commands {
namespace {

constexpr std::string_view kNotShown =
    "Only the program's data folder and the files it exported or recorded open";

// Whether `location`, a real location, is the data folder or lies inside it.
bool in_data_folder(const Files& files, const std::filesystem::path& location) {
  const auto config = files.config_folder();
  if (!config) return false;
  const auto data = platform::real_location(config->parent_path());
  if (!data) return false;
  const auto relative = location.lexically_relative(*data);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

CommandResult open_folder(const FolderContext& context, const std::string& path) {
  // The system would see the path only up to the NUL, the opener the whole of it.
  if (path.find('\0') != std::string::npos) return reject("The path contains a NUL character");
  // Refused before any work: no such path can be opened. One within the bound may still be too
  // long in the system's own units, which real_location tells below.
  if (path.size() > platform::max_utf8_path_bytes) {
    return reject("The path is longer than the system takes: " + std::to_string(path.size()) +
                  " bytes, at most " + std::to_string(platform::max_utf8_path_bytes));
  }
  const auto shown = [&](const std::filesystem::path& location) {
    return context.handed->contains(location) || in_data_folder(context.files, location);
  };
  // A path is judged by where it really leads, every link followed: a link inside the data folder
  // may lead anywhere. Where nothing is, by where it would lead, so that the answer tells nothing
  // about what lies outside.
  const auto would_lead = platform::real_location(path);
  if (!would_lead || !shown(*would_lead)) return reject(kNotShown);
  // The system's own resolution has the last word, and the opener gets its result, so that it
  // opens what was judged.
  std::error_code error;
  const auto real = std::filesystem::canonical(path, error);
  if (error) return reject("Path does not exist");
  if (!shown(real)) return reject(kNotShown);
  if (auto opened = (*context.opener)(real); !opened) return reject(opened.error());
  return answer_null();
}

}  // namespace commands
