// import_profile and download_profile: the file dialogs and what their callbacks do once the user
// has chosen.
#include <optional>
#include <ostream>

#include "command_bodies.hpp"
#include "config_files.hpp"
#include "effects/preset_json.hpp"
#include "handed_paths.hpp"
#include "json/quoted.hpp"
#include "json_values.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file_name.hpp"
#include "platform/read_file.hpp"

namespace commands {
namespace {

shell::FileFilter json_filter() { return {"JSON Files", {"json"}}; }

// Reads the picked file and hands the preset to the page as "import_profile", or "JSON Error"
// when the file is no preset (or cannot be read, or is too large to be one). Stores nothing.
void on_profile_import_picked(shell::EventSink& events, std::ostream& err,
                              const std::optional<std::filesystem::path>& picked) {
  if (!picked) {
    err << "No file was selected." << std::endl;
    return;
  }
  // A preset file is a few KiB: a larger file is none, and is not read into memory.
  const auto text = platform::read_text_file(*picked);
  if (!text) {
    events.emit("import_profile", "JSON Error");
    err << "Failed to read file: " << text.error().message << std::endl;
    return;
  }
  const auto profile = effects::parse_profile_v2(*text);
  if (!profile) {
    events.emit("import_profile", "JSON Error");
    err << "Failed to deserialize JSON: " << json::error_excerpt(profile.error()) << std::endl;
    return;
  }
  // The preset goes to the page as the exported file holds it, its keys in their own order.
  std::string value;
  if (auto written = effects::serialize_profile_v2(value, *profile); !written) {
    events.emit("import_profile", "JSON Error");
    err << "Failed to deserialize JSON: " << written.error().message << std::endl;
    return;
  }
  events.emit_text("import_profile", std::move(value));
}

// Writes the preset where the user pointed and only then tells the page the path.
void on_profile_export_picked(shell::EventSink& events, HandedPaths& handed, std::ostream& err,
                              const std::string& text,
                              const std::optional<std::filesystem::path>& picked) {
  if (!picked) return;
  if (auto written = platform::replace_file(*picked, text); !written) {
    err << "Failed to write " << json::debug_excerpt(picked->string(), json::path_excerpt_bytes)
        << ": " << written.error().message << std::endl;
    return;
  }
  const std::string path = picked->string();
  // The page cannot take a path that is not valid text.
  if (!platform::is_valid_utf8(path)) return;
  handed.add(path);
  events.emit("download_profile", path);
}

}  // namespace

CommandResult import_profile(const DialogContext& context) {
  shell::FileDialogRequest request;
  request.title = "Import profile";
  request.filters.push_back(json_filter());
  context.dialogs->pick_file(std::move(request),
                             [events = context.events, err = context.err](auto picked) {
                               on_profile_import_picked(*events, *err, picked);
                             });
  return answer_null();
}

CommandResult download_profile(const DialogContext& context, const effects::ProfileV2& profile) {
  std::string text;
  if (auto written = effects::serialize_profile_v2(text, profile); !written) {
    return reject(written.error().message);
  }
  shell::FileDialogRequest request;
  request.title = "Save File";
  request.filters.push_back(json_filter());
  // Only a plain file name is suggested: a title holding a path would steer the dialog elsewhere.
  if (platform::check_file_name(profile.profile_name))
    request.suggested_name = profile.profile_name;
  context.dialogs->save_file(
      std::move(request),
      [events = context.events, handed = context.handed, err = context.err, text = std::move(text)](
          auto picked) { on_profile_export_picked(*events, *handed, *err, text, picked); });
  return answer_null();
}

}  // namespace commands
