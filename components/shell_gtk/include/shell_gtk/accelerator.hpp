#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace shell_gtk {

// A global shortcut in the front end's notation: modifiers and one key joined by "+", such as
// "CommandOrControl+Shift+E". Names are case-insensitive.
struct Accelerator {
  enum Modifier : std::uint8_t { Control = 1, Shift = 2, Alt = 4, Super = 8 };
  std::uint8_t modifiers = 0;
  std::string key;  // the X key name: "E", "F5", "space", "Return"
  bool operator==(const Accelerator&) const = default;
};

// Parses a shortcut; the error says which part was not understood. A global shortcut is grabbed
// on the whole desktop, so one without Ctrl, Alt or Super ("A", "Shift+Enter") is refused: it
// would take that key from every other application and hand each press to the page.
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

// The GTK accelerator text of a shortcut ("<Control><Shift>E").
std::string gtk_accelerator(const Accelerator& accelerator);

}  // namespace shell_gtk
