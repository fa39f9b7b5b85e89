/*
 * Checks parse_accelerator and gtk_accelerator together. Front-end shortcut text is parsed and
 * printed in GTK's notation; bad text must fail with an exact message; and two spellings of one
 * shortcut must parse to equal values.
 */
#include "shell_gtk/accelerator.hpp"

#include <gtest/gtest.h>

namespace shell_gtk {
namespace {

TEST(Accelerator, ParsesTheFrontEndsNotationIntoGtkAccelerators) {
  // The expected texts show modifiers printed in the order Control, Shift, Alt, Super, whatever
  // order they were typed in. A repeated modifier appears once; a lowercase letter comes out
  // uppercase; named keys take their GTK names (Enter becomes Return, ArrowUp becomes Up); and
  // Command and Meta both become Super.
  const std::pair<std::string, std::string> cases[] = {
      {"CommandOrControl+Shift+E", "<Control><Shift>E"},
      {"CmdOrCtrl+Shift+e", "<Control><Shift>E"},
      {"Ctrl+Alt+Delete", "<Control><Alt>Delete"},
      {"control+option+F5", "<Control><Alt>F5"},
      {"Ctrl+Shift+F12", "<Control><Shift>F12"},
      {"Super+Space", "<Super>space"},
      {"Command+Enter", "<Super>Return"},
      {"Alt+ArrowUp", "<Alt>Up"},
      {"Ctrl+PageDown", "<Control>Page_Down"},
      {"Ctrl+Plus", "<Control>plus"},
      {"Shift+Ctrl+9", "<Control><Shift>9"},
      {"Alt+Shift+Shift+A", "<Shift><Alt>A"},
      {"Super+F24", "<Super>F24"},
      {"Meta+Q", "<Super>Q"},
  };
  for (const auto& [text, expected] : cases) {
    const auto parsed = parse_accelerator(text);
    // ASSERT stops at the first case that fails to parse and prints its error text.
    ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error();
    EXPECT_EQ(gtk_accelerator(*parsed), expected) << text;
  }
}

TEST(Accelerator, RefusesWhatItDoesNotUnderstandAndSaysWhich) {
  // A modifier must come before the key. "Ctrl++" splits into an empty modifier. F keys run from 1
  // to 24 only. A key with no modifier, or with only Shift, is refused even when it is otherwise
  // valid.
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty shortcut"},
      {"Ctrl+", "shortcut without a key"},
      {"Ctrl+Shift", "unknown key \"Shift\""},
      {"Hyper+E", "unknown modifier \"Hyper\""},
      {"Ctrl++", "unknown modifier \"\""},
      {"Ctrl+EE", "unknown key \"EE\""},
      {"Ctrl+F25", "unknown key \"F25\""},
      {"Ctrl+F0", "unknown key \"F0\""},
      {"E+Ctrl", "unknown modifier \"E\""},
      // Grabbed on the whole desktop, these would take the key from every other application.
      {"A", "a global shortcut needs Ctrl, Alt or Super"},
      {"Enter", "a global shortcut needs Ctrl, Alt or Super"},
      {"1", "a global shortcut needs Ctrl, Alt or Super"},
      {"F24", "a global shortcut needs Ctrl, Alt or Super"},
      {"Shift+F12", "a global shortcut needs Ctrl, Alt or Super"},
      {"Shift+Shift+A", "a global shortcut needs Ctrl, Alt or Super"},
  };
  for (const auto& [text, error] : cases) {
    const auto parsed = parse_accelerator(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
}

TEST(Accelerator, SpellingsOfOneShortcutAreEqual) {
  // Equality ignores both letter case and modifier order.
  EXPECT_EQ(parse_accelerator("CommandOrControl+Shift+E"), parse_accelerator("shift+ctrl+e"));
  EXPECT_NE(parse_accelerator("Ctrl+E"), parse_accelerator("Ctrl+Shift+E"));
}

}  // namespace
}  // namespace shell_gtk
