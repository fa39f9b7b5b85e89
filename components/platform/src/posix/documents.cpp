/*
 * Finds the user's documents folder. The XDG_DOCUMENTS_DIR variable wins. Next comes the entry in
 * user-dirs.dirs under XDG_CONFIG_HOME, or under $HOME/.config. Otherwise the result is
 * $HOME/Documents. Only a missing HOME is an error.
 */
#include "platform/documents.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// An empty value counts as unset, so XDG_CONFIG_HOME="" falls back to $HOME/.config.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The value of the XDG_DOCUMENTS_DIR line of a user-dirs file: a quoted absolute path or a
// quoted path starting with $HOME. Other forms are not valid entries.
std::optional<std::filesystem::path> user_dirs_entry(const std::filesystem::path& file,
                                                     const std::filesystem::path& home) {
  std::ifstream in(file);
  constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
  std::string line;
  std::optional<std::filesystem::path> found;
  // A missing file reads no lines and gives nullopt. When several lines are valid, the last one
  // wins.
  while (std::getline(in, line)) {
    std::string_view text(line);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(key)) continue;
    text.remove_prefix(key.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
      text.remove_suffix(1);
    }
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') continue;
    text = text.substr(1, text.size() - 2);
    // "$HOME/Docs" gives home/"Docs". "$HOMEX" and relative paths match no branch and are skipped.
    if (text == "$HOME") {
      found = home;
    } else if (text.starts_with("$HOME/")) {
      found = home / text.substr(6);
    } else if (text.starts_with('/')) {
      found = std::filesystem::path(text);
    }
  }
  return found;
}

}  // namespace

std::expected<std::filesystem::path, std::string> documents_folder() {
  // This value is taken as given, with no check that it is absolute.
  if (auto explicit_dir = environment("XDG_DOCUMENTS_DIR"))
    return std::filesystem::path(*explicit_dir);
  const auto home = environment("HOME");
  if (!home) return std::unexpected(std::string("HOME is not set"));
  const std::filesystem::path config = environment("XDG_CONFIG_HOME").value_or(*home + "/.config");
  if (auto entry = user_dirs_entry(config / "user-dirs.dirs", *home)) return *entry;
  return std::filesystem::path(*home) / "Documents";
}

}  // namespace platform
