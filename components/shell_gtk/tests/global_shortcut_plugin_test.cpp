/*
 * Checks that the global-shortcut plugin refuses malformed shortcuts on both register and
 * is_registered with one short line of text. This holds even when the shortcut is megabytes long
 * or holds a line break or U+2028, which come back escaped.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/testing/fake_app_handle.hpp"
#include "shell_gtk/command_table.hpp"
#include "shell_gtk/plugins.hpp"

namespace shell_gtk {
namespace {

// A shortcut the page sends may be of any length and hold anything: a refusal quotes a short,
// escaped excerpt of it, once.
TEST(GlobalShortcutPlugin, ARefusedShortcutIsAnsweredWithAnExcerpt) {
  shell::testing::FakeAppHandle app;
  CommandTable table;
  add_global_shortcut_plugin(table, app);
  const std::string huge(10 * 1024 * 1024, 'E');
  struct Case {
    std::string shortcut;
    std::string answer;  // empty: only bounded
  };
  const Case cases[] = {
      {"Ctrl+" + huge, ""},
      {huge + "+E", ""},
      {std::string(5 * 1024 * 1024, '+'), ""},
      {"Ctrl+E\n[critical] forged",
       R"(invalid shortcut Ctrl+E\n[critical] forged: unknown key "E\n[critical] forged")"},
      {"Hyper\u2028+E", R"(invalid shortcut Hyper\u{2028}+E: unknown modifier "Hyper\u{2028}")"},
  };
  for (const std::string command :
       {"plugin:global-shortcut|register", "plugin:global-shortcut|is_registered"}) {
    for (const Case& c : cases) {
      std::optional<shell::CommandResult> answer;
      table.dispatch(command, {{"shortcut", c.shortcut}},
                     [&](shell::CommandResult result) { answer = std::move(result); });
      // The answer is read right after dispatch returns, so the plugin must answer a refusal
      // inside the call, and as an error.
      ASSERT_TRUE(answer && !answer->has_value()) << command;
      const std::string text = answer->error().get<std::string>();
      EXPECT_LT(text.size(), 600u) << command;
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
      if (!c.answer.empty()) {
        EXPECT_EQ(text, c.answer) << command;
      }
    }
  }
}

}  // namespace
}  // namespace shell_gtk
