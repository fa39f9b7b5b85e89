/*
 * Tests that sweeping leftover staged downloads from beside the program deletes only what it
 * should. The fixture builds a fresh folder per test under the temp directory, holding the program
 * file, plus a sibling folder outside it. Each test creates entries of various names and kinds,
 * calls remove_stale_updates on the target, and checks the removed list, the failures and what
 * survived. A staged file held open by a StagedFile, in this process or in a live child, must
 * survive. Once its owner is killed, the next sweep removes it.
 */
#include "updater/install.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace updater {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into a string; a path that cannot be opened gives an empty string, because
// the iterator starts at end.
std::string text_of(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Views the string's own bytes without copying, so the span is valid only as long as the text's
// storage lives.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A folder holding the program "drevane", and one beside it for what must stay out of reach.
class StaleUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name make the folder unique, so parallel runs and different tests
    // never share entries.
    root_ = fs::temp_directory_path() /
            ("drevane-stale-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder_ = root_ / "program";
    outside_ = root_ / "outside";
    target_ = folder_ / "drevane";
    // Clears anything left by an earlier run that crashed with the same process id and test name.
    fs::remove_all(root_);
    fs::create_directories(folder_);
    fs::create_directories(outside_);
    // The program gets known content so a test can prove it was left untouched.
    std::ofstream(target_) << "program";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  fs::path folder_;
  fs::path outside_;
  fs::path target_;
};

TEST_F(StaleUpdatesTest, RemovesOnlyUnlockedRegularFilesOfTheUpdateNamesBesideTheProgram) {
  // Matches the stale pattern: the program's name, ".update-", then exactly six letters or digits.
  // It is the only entry expected to be removed.
  const fs::path stale = folder_ / "drevane.update-Ab12Cd";
  std::ofstream(stale) << "half a download";
  // Each name differs from the stale pattern in a single way, so each rule of the match is checked
  // on its own.
  const std::vector<fs::path> other_names = {
      folder_ / "drevane.update-Ab12C",    // too short
      folder_ / "drevane.update-Ab12Cd7",  // too long
      folder_ / "drevane.update-Ab_2Cd",   // not a letter or digit
      folder_ / "other.update-Ab12Cd",     // another program's
      folder_ / "drevane.old",
  };
  for (const auto& path : other_names) std::ofstream(path) << "keep";
  // A directory with a matching name must not be removed, nor anything inside it.
  const fs::path folder_of_that_name = folder_ / "drevane.update-Dir123";
  fs::create_directory(folder_of_that_name);
  std::ofstream(folder_of_that_name / "inside") << "keep";
  const fs::path precious = outside_ / "precious";
  std::ofstream(precious) << "precious";
  // A matching name that is a symlink to a file outside the folder. Neither the link nor its
  // target may be touched.
  const fs::path link = folder_ / "drevane.update-Lnk123";
  fs::create_symlink(precious, link);
  const fs::path fifo = folder_ / "drevane.update-Fifo12";  // opening it for reading would block
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A download going on in this process: its file is locked like that of another process.
  auto live = StagedFile::create(target_);
  ASSERT_TRUE(live.has_value()) << live.error();
  ASSERT_TRUE(live->write(bytes_of("new program")).has_value());

  const auto swept = remove_stale_updates(target_);

  // Comparing whole vectors proves that exactly one entry, the stale file, was removed.
  EXPECT_EQ(swept.removed, std::vector<fs::path>{stale});
  // The streamed message is evaluated only when the expectation fails, that is when failures is
  // non-empty, so front() is valid there.
  EXPECT_TRUE(swept.failures.empty()) << swept.failures.front();
  // symlink_status checks that no entry of any kind is left under that name.
  EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
  for (const auto& path : other_names) EXPECT_EQ(text_of(path), "keep") << path;
  EXPECT_EQ(text_of(folder_of_that_name / "inside"), "keep");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text_of(precious), "precious");
  EXPECT_TRUE(fs::is_fifo(fifo));
  // The live staged file keeps its content through the sweep and can still be installed
  // afterwards, replacing the program.
  EXPECT_EQ(text_of(live->path()), "new program");
  ASSERT_TRUE(live->install().has_value());
  EXPECT_EQ(text_of(target_), "new program");
}

TEST_F(StaleUpdatesTest, AKilledDownloadsFileIsKeptWhileItRunsAndRemovedOnceItIsGone) {
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit or SIGKILL, so the forked copy of the test framework never
  // runs its exit handlers or flushes shared streams.
  if (child == 0) {
    // The downloading process: makes its file, says where it is and waits to be killed.
    ::close(channel[0]);
    auto file = StagedFile::create(target_);
    if (!file || !file->write(bytes_of("half a download"))) ::_exit(1);
    const std::string path = file->path().string() + "\n";
    if (::write(channel[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) {
      ::_exit(1);
    }
    while (true) ::pause();
  }
  ::close(channel[1]);
  std::string path;
  char c = 0;
  while (::read(channel[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(channel[0]);
  ASSERT_FALSE(path.empty());

  // While the child lives, its staged file counts as locked, so it is neither removed nor reported
  // as a failure.
  const auto while_running = remove_stale_updates(target_);
  EXPECT_TRUE(while_running.removed.empty());
  EXPECT_TRUE(while_running.failures.empty());
  EXPECT_EQ(text_of(path), "half a download");

  // SIGKILL gives the child no chance to clean up. waitpid reaps it, so its descriptors are closed
  // before the next sweep.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::exists(path));  // nothing of the killed process removed it

  const auto after = remove_stale_updates(target_);
  EXPECT_EQ(after.removed, std::vector<fs::path>{fs::path(path)});
  EXPECT_TRUE(after.failures.empty());
  EXPECT_FALSE(fs::exists(path));
  // Removing the orphaned download must leave the program itself as it was.
  EXPECT_EQ(text_of(target_), "program");
}

}  // namespace
}  // namespace updater
