/*
 * Tests CommandTable's dispatch. Each call answers through a reply callback: registered handlers
 * answer, while unknown names and plugin calls are refused with a text and one shell::bridge log
 * line. Names taken from the page are shortened and escaped before they are shown. A reply counts
 * only once, a throwing handler becomes a rejection logged under panic, and adding a name twice
 * throws.
 */
#include "shell_gtk/command_table.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "logging/testing/log_capture.hpp"

namespace shell_gtk {
namespace {

// Collects every result delivered through a reply, so a test can count answers. The lambda
// captures this, so Answers must outlive any reply it hands out.
struct Answers {
  std::vector<shell::CommandResult> results;
  shell::Reply reply() {
    return [this](shell::CommandResult result) { results.push_back(std::move(result)); };
  }
};

TEST(CommandTable, RunsKnownCallsAndRefusesTheRestWithAClearText) {
  CommandTable table;
  table.add("get_app_state", [](const nlohmann::json&, shell::Reply reply) {
    reply(nlohmann::json{{"setup", false}});
  });
  table.add("plugin:app|version",
            [](const nlohmann::json&, shell::Reply reply) { reply(nlohmann::json("0.4.0")); });

  struct Case {
    std::string name;
    nlohmann::json arguments;
    shell::CommandResult expected;
  };
  // An unregistered plain name gives "Unknown command". An unregistered name with a plugin: prefix
  // gives "Plugin call not allowed". A registered name called with an array instead of an object
  // is refused before its handler runs.
  const Case cases[] = {
      {"get_app_state", nlohmann::json::object(), nlohmann::json{{"setup", false}}},
      {"plugin:app|version", nlohmann::json::object(), nlohmann::json("0.4.0")},
      {"save_profile", nlohmann::json::object(),
       std::unexpected(nlohmann::json("Unknown command: save_profile"))},
      {"plugin:fs|read_file",
       {{"path", "/etc/passwd"}},
       std::unexpected(nlohmann::json("Plugin call not allowed: plugin:fs|read_file"))},
      {"plugin:app|version", nlohmann::json::array(),
       std::unexpected(nlohmann::json("Arguments of plugin:app|version must be a JSON object"))},
  };
  logging::testing::LogCapture log("shell::bridge");
  for (const auto& c : cases) {
    Answers answers;
    table.dispatch(c.name, c.arguments, answers.reply());
    // Every dispatch here must answer exactly once, and before dispatch returns.
    ASSERT_EQ(answers.results.size(), 1u) << c.name;
    EXPECT_EQ(answers.results[0], c.expected) << c.name;
  }
  // Each refusal is logged once, and plain commands and plugin calls are logged with different
  // texts.
  EXPECT_EQ(log.count("refused command \"save_profile\": not offered to the page"), 1u);
  EXPECT_EQ(log.count("refused plugin call \"plugin:fs|read_file\": not offered to the page"), 1u);
}

TEST(CommandTable, ANameFromThePageReachesTheLogAndTheAnswerShortAndEscaped) {
  CommandTable table;
  // The name holds a newline followed by text shaped like a log line; it must not appear to start
  // a line of its own.
  const std::string forged = "nope\n[2026-01-01 00:00:00.000] [critical] forged line";
  const std::string huge(50 * 1024 * 1024, 'B');
  logging::testing::LogCapture log("shell::bridge");
  for (const std::string& name : {forged, "plugin:" + forged, huge}) {
    log.clear();
    Answers answers;
    table.dispatch(name, nlohmann::json::object(), answers.reply());
    ASSERT_EQ(answers.results.size(), 1u);
    ASSERT_FALSE(answers.results[0].has_value());
    // Even for a 50 MiB name, both the rejection text and the single log line stay under 300
    // characters, and the log line contains no raw newline.
    EXPECT_LT(answers.results[0].error().get<std::string>().size(), 300u) << "the answer too";
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    EXPECT_LT(lines[0].size(), 300u);
  }
  Answers answers;
  table.dispatch(forged, nlohmann::json::object(), answers.reply());
  // The newline is written as a backslash and n, and the rest of the name is kept unchanged.
  EXPECT_EQ(log.texts().back(),
            R"(refused command "nope\n[2026-01-01 00:00:00.000] [critical] forged line": not )"
            R"(offered to the page)");
  EXPECT_EQ(answers.results.back(),
            std::unexpected(nlohmann::json(
                R"(Unknown command: nope\n[2026-01-01 00:00:00.000] [critical] forged line)")));
}

TEST(CommandTable, ALaterAnswerArrivesOnceWhateverTheHandlerDoes) {
  CommandTable table;
  std::optional<shell::Reply> kept;
  // The handler keeps its reply and does not answer during dispatch.
  table.add("import_profile", [&](const nlohmann::json&, shell::Reply reply) { kept = reply; });
  Answers answers;
  table.dispatch("import_profile", nlohmann::json::object(), answers.reply());
  // No answer arrives until the kept reply is called.
  EXPECT_TRUE(answers.results.empty());
  (*kept)(nlohmann::json());
  (*kept)(std::unexpected(nlohmann::json("second answer")));
  // The second call is ignored; only the first answer, a null value, is delivered.
  ASSERT_EQ(answers.results.size(), 1u);
  EXPECT_EQ(answers.results[0], shell::CommandResult(nlohmann::json()));
}

TEST(CommandTable, AThrowingHandlerIsRejectedAndReportedNotFatal) {
  CommandTable table;
  table.add("boom", [](const nlohmann::json&, shell::Reply) {
    throw std::runtime_error("broken invariant");
  });
  logging::testing::LogCapture log("panic");
  Answers answers;
  table.dispatch("boom", nlohmann::json::object(), answers.reply());
  // The exception becomes a single rejection that carries the exception's message.
  ASSERT_EQ(answers.results.size(), 1u);
  EXPECT_EQ(
      answers.results[0],
      shell::CommandResult(std::unexpected(nlohmann::json("Command failed: broken invariant"))));
  // The panic log line names the thread, the command and the message.
  EXPECT_TRUE(log.has_line_starting("thread 'main' panicked: command boom: broken invariant"));
}

TEST(CommandTable, AddingANameTwiceIsABug) {
  CommandTable table;
  table.add("pause_effects", [](const nlohmann::json&, shell::Reply) {});
  // Adding a name that is already registered throws std::logic_error instead of replacing the
  // handler.
  EXPECT_THROW(table.add("pause_effects", [](const nlohmann::json&, shell::Reply) {}),
               std::logic_error);
}

}  // namespace
}  // namespace shell_gtk
