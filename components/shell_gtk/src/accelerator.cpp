/*
 * Turns a shortcut text such as "Ctrl+Shift+E" into modifier bits and an X key name, and turns
 * that back into GTK accelerator text. parse_accelerator walks the text from "+" to "+", looks up
 * each part before the last in kModifiers case-insensitively and ORs its bit in, then hands the
 * last part to key_name. gtk_accelerator writes the bits back in one fixed order, followed by the
 * key.
 */
#include "shell_gtk/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "json/quoted.hpp"
#include "lowercase.hpp"

namespace shell_gtk {
namespace {

// Several spellings share one bit, and bits are ORed, so a repeated or redundant modifier such as
// "Ctrl+CmdOrCtrl+E" simply sets Control once.
constexpr std::array<std::pair<std::string_view, Accelerator::Modifier>, 13> kModifiers{{
    {"commandorcontrol", Accelerator::Control},
    {"cmdorctrl", Accelerator::Control},
    {"commandorctrl", Accelerator::Control},
    {"cmdorcontrol", Accelerator::Control},
    {"control", Accelerator::Control},
    {"ctrl", Accelerator::Control},
    {"shift", Accelerator::Shift},
    {"alt", Accelerator::Alt},
    {"option", Accelerator::Alt},
    {"super", Accelerator::Super},
    {"command", Accelerator::Super},
    {"cmd", Accelerator::Super},
    {"meta", Accelerator::Super},
}};

// Named keys (lower-case) and their X key names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kNamedKeys{{
    {"space", "space"},
    {"tab", "Tab"},
    {"enter", "Return"},
    {"return", "Return"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"arrowup", "Up"},
    {"arrowdown", "Down"},
    {"arrowleft", "Left"},
    {"arrowright", "Right"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"-", "minus"},
    {"=", "equal"},
    {",", "comma"},
    {".", "period"},
    {"/", "slash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"`", "grave"},
    {"printscreen", "Print"},
}};

// Three forms are tried in order: a single letter or digit, upper-cased ("e" gives "E"); "f" with
// one or two digits naming 1 to 24 ("f05" gives "F5"); then the named-key table. "f25" or "f0"
// fails the range and falls through to the table, which has no match, so it becomes an error.
std::expected<std::string, std::string> key_name(std::string_view part) {
  const std::string name = lower(part);
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
  }
  // The size limit keeps the text given to stoi at two digits, so it cannot overflow.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int number = std::stoi(name.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  for (const auto& [known, x_name] : kNamedKeys) {
    if (known == name) return std::string(x_name);
  }
  // The error quotes the part as the page wrote it, not the lower-cased name.
  return std::unexpected("unknown key \"" + json::debug_excerpt(part) + "\"");
}

}  // namespace

std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
  if (text.empty()) return std::unexpected("empty shortcut");
  // Every part but the last is a modifier. The parts are taken one by one, not listed first: a
  // text of the page may hold millions of them.
  Accelerator accelerator;
  std::string_view key_part = text;
  // Each search runs on what is left, so "Ctrl++" takes "Ctrl", then finds "+" at position 0 and
  // checks an empty part, which is an unknown modifier; a plus key must be written "plus".
  for (auto plus = key_part.find('+'); plus != std::string_view::npos; plus = key_part.find('+')) {
    const std::string_view part = key_part.substr(0, plus);
    const std::string name = lower(part);
    const auto found = std::ranges::find(kModifiers, name, [](const auto& m) { return m.first; });
    if (found == kModifiers.end()) {
      return std::unexpected("unknown modifier \"" + json::debug_excerpt(part) + "\"");
    }
    accelerator.modifiers |= found->second;
    key_part.remove_prefix(plus + 1);
  }
  // Reached by a trailing "+", as in "Ctrl+".
  if (key_part.empty()) return std::unexpected("shortcut without a key");
  auto key = key_name(key_part);
  if (!key) return std::unexpected(key.error());
  accelerator.key = std::move(*key);
  // Checked after the key, so an unknown key is reported first. "Shift+A" has modifiers 2, which
  // masked with 1|4|8 gives 0, so it is refused.
  if ((accelerator.modifiers & (Accelerator::Control | Accelerator::Alt | Accelerator::Super)) ==
      0) {
    return std::unexpected("a global shortcut needs Ctrl, Alt or Super");
  }
  return accelerator;
}

// The order of the input does not matter: "Shift+Ctrl+e" comes out as "<Control><Shift>E".
std::string gtk_accelerator(const Accelerator& accelerator) {
  std::string text;
  if (accelerator.modifiers & Accelerator::Control) text += "<Control>";
  if (accelerator.modifiers & Accelerator::Shift) text += "<Shift>";
  if (accelerator.modifiers & Accelerator::Alt) text += "<Alt>";
  if (accelerator.modifiers & Accelerator::Super) text += "<Super>";
  return text + accelerator.key;
}

}  // namespace shell_gtk
