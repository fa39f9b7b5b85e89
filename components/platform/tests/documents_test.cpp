/*
 * Tests documents_folder. On Windows the test only checks that it returns an existing folder.
 * Elsewhere the lookup order is checked against a fake home under the temporary folder: an
 * explicit XDG_DOCUMENTS_DIR first, then the last valid entry in user-dirs.dirs under
 * XDG_CONFIG_HOME or ~/.config, then ~/Documents. A missing HOME is an error. ScopedEnvironment
 * sets each variable for one test only.
 */
#include "platform/documents.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32

TEST(DocumentsFolder, IsAnExistingFolder) {
  const auto folder = platform::documents_folder();
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
}

#else

#include <fstream>
#include <optional>
#include <string>

#include "logging/testing/environment.hpp"

namespace {

using logging::testing::ScopedEnvironment;

class DocumentsFolder : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes apart. Tests in one process reuse the name
    // one after another, and TearDown removes it between them.
    home_ =
        std::filesystem::temp_directory_path() / ("documents-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_ / ".config");
    env_.set("HOME", home_.string());
    // Both XDG variables are unset so the machine's own settings cannot decide the result.
    env_.set("XDG_DOCUMENTS_DIR", std::nullopt);
    env_.set("XDG_CONFIG_HOME", std::nullopt);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  void write_user_dirs(const std::filesystem::path& config, const std::string& text) {
    std::filesystem::create_directories(config);
    // Overwrites the file each time, so each loop case replaces the one before.
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  std::filesystem::path home_;
  ScopedEnvironment env_;
};

TEST_F(DocumentsFolder, ExplicitVariableWinsOverUserDirs) {
  write_user_dirs(home_ / ".config", "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
  env_.set("XDG_DOCUMENTS_DIR", "/srv/shared docs");
  EXPECT_EQ(platform::documents_folder(), std::filesystem::path("/srv/shared docs"));
}

TEST_F(DocumentsFolder, UserDirsEntries) {
  struct Case {
    std::string file;
    std::string expected;  // a leading "~" stands for the test's home folder
  };
  // These cases cover $HOME expansion, a CRLF line ending, and a repeated entry where the last one
  // wins. An invalid entry falls back to ~/Documents rather than failing.
  const std::vector<Case> cases = {
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       "~/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/data/papers\"\n", "/data/papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\r\n", "~"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "~/b"},
      // Not valid entries: relative path, unquoted value, other variable only.
      {"XDG_DOCUMENTS_DIR=\"Docs\"\n", "~/Documents"},
      {"XDG_DOCUMENTS_DIR=$HOME/Docs\n", "~/Documents"},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "~/Documents"},
  };
  for (const auto& c : cases) {
    write_user_dirs(home_ / ".config", c.file);
    // Example: "~/b" becomes home_ followed by "/b", and "~" alone becomes home_ itself.
    const std::string expected =
        c.expected.starts_with('~') ? home_.string() + c.expected.substr(1) : c.expected;
    EXPECT_EQ(platform::documents_folder(), std::filesystem::path(expected)) << c.file;
  }
}

TEST_F(DocumentsFolder, UserDirsUnderConfigHome) {
  const auto config = home_ / "cfg";
  write_user_dirs(config, "XDG_DOCUMENTS_DIR=\"$HOME/FromConfigHome\"\n");
  // The file is read from XDG_CONFIG_HOME instead of ~/.config, while $HOME in its entry still
  // expands to the fake home.
  env_.set("XDG_CONFIG_HOME", config.string());
  EXPECT_EQ(platform::documents_folder(), home_ / "FromConfigHome");
}

TEST_F(DocumentsFolder, FallsBackToDocumentsUnderHome) {
  // No user-dirs.dirs exists and Documents is never created, so the fallback path is returned
  // whether or not the folder exists.
  EXPECT_EQ(platform::documents_folder(), home_ / "Documents");
}

TEST_F(DocumentsFolder, NoHomeIsAnError) {
  env_.set("HOME", std::nullopt);
  EXPECT_FALSE(platform::documents_folder().has_value());
}

}  // namespace

#endif
