/*
 * Tests the scripted answers that file dialogs take in automation runs. parse_scripted_answers
 * reads one "open" or "save" per line, optionally followed by a single space and an absolute path.
 * scripted_answers_file takes the file from kDialogAnswersVariable only in an automation run.
 * ScriptedAnswers rereads that file at each dialog and spends its answers one by one.
 */
#include "gtk_dialog_service.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace shell_gtk {
namespace {

namespace fs = std::filesystem;

TEST(ScriptedDialogAnswers, ReadsOneAnswerPerLine) {
  // Blank and whitespace-only lines are skipped and a trailing \r is dropped; a kind with no path
  // reads as a cancelled dialog (nullopt).
  const auto parsed = parse_scripted_answers(
      "save /tmp/out/Rain 1.json\n"
      "\n"
      "open\r\n"
      "  \n"
      "open /home/d/My Presets/a b.json\n"
      "save");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(*parsed, (std::vector<ScriptedAnswer>{
                         {DialogKind::Save, fs::path("/tmp/out/Rain 1.json")},
                         {DialogKind::Open, std::nullopt},
                         {DialogKind::Open, fs::path("/home/d/My Presets/a b.json")},
                         {DialogKind::Save, std::nullopt},
                     }));
  EXPECT_EQ(parse_scripted_answers(""), std::vector<ScriptedAnswer>{});
}

TEST(ScriptedDialogAnswers, RefusesAnythingElseNamingTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"pick /tmp/a.json", "line 1: \"open\" or \"save\" expected"},
      {"open /tmp/a\nOpen /tmp/b", "line 2: \"open\" or \"save\" expected"},
      {"\nsave out.json", "line 2: not an absolute path"},
      {"open ../etc/passwd", "line 1: not an absolute path"},
      {"save  /tmp/two-spaces.json", "line 1: not an absolute path"},
      {"open\tstuff", "line 1: \"open\" or \"save\" expected"},
  };
  for (const auto& [text, error] : cases) {
    const auto parsed = parse_scripted_answers(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
}

TEST(ScriptedDialogAnswers, TheVariableCountsOnlyInAnAutomationRun) {
  const char* before = std::getenv(kDialogAnswersVariable);
  // The variable's value is kept here and put back at the end, so later tests in the process see
  // it unchanged.
  const std::string saved = before ? before : "";

  setenv(kDialogAnswersVariable, "/tmp/answers.txt", 1);
  EXPECT_EQ(scripted_answers_file(false), std::nullopt);
  EXPECT_EQ(scripted_answers_file(true), fs::path("/tmp/answers.txt"));
  // An empty value counts as unset.
  setenv(kDialogAnswersVariable, "", 1);
  EXPECT_EQ(scripted_answers_file(true), std::nullopt);
  unsetenv(kDialogAnswersVariable);
  EXPECT_EQ(scripted_answers_file(true), std::nullopt);

  if (before) setenv(kDialogAnswersVariable, saved.c_str(), 1);
}

class ScriptedAnswersFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ =
        fs::temp_directory_path() / ("drevane-dialog-answers-" + std::to_string(getpid()) + ".txt");
  }
  void TearDown() override { fs::remove(file_); }
  // Each line goes through a temporary stream that closes at the end of the statement, so the text
  // is on disk before the next call to next() reads the file.
  void append(const std::string& line) { std::ofstream(file_, std::ios::app) << line << '\n'; }

  fs::path file_;
};

TEST_F(ScriptedAnswersFile, AnswersInOrderAndReadsTheFileAgainAtEachDialog) {
  ScriptedAnswers answers(file_);
  // No file yet: cancelled, and no answer is used up.
  EXPECT_EQ(answers.next(DialogKind::Save), std::nullopt);

  append("save /tmp/export/Rain 1.json");
  append("open");
  EXPECT_EQ(answers.next(DialogKind::Save), fs::path("/tmp/export/Rain 1.json"));
  EXPECT_EQ(answers.next(DialogKind::Open), std::nullopt);
  // None left until the test writes the next one.
  EXPECT_EQ(answers.next(DialogKind::Open), std::nullopt);
  append("open /tmp/export/Rain 1.json");
  EXPECT_EQ(answers.next(DialogKind::Open), fs::path("/tmp/export/Rain 1.json"));
}

TEST_F(ScriptedAnswersFile, AnAnswerForTheOtherDialogOrAMalformedFileCancels) {
  ScriptedAnswers answers(file_);
  append("open /tmp/a.json");
  append("save /tmp/b.json");
  // The save dialog does not take the open dialog's answer; that answer is spent.
  EXPECT_EQ(answers.next(DialogKind::Save), std::nullopt);
  // The open answer was used up by the refused save, so this call takes the save line after it.
  EXPECT_EQ(answers.next(DialogKind::Save), fs::path("/tmp/b.json"));

  append("save relative.json");
  // A relative path makes the line malformed, so this dialog is cancelled.
  EXPECT_EQ(answers.next(DialogKind::Save), std::nullopt);
}

}  // namespace
}  // namespace shell_gtk
