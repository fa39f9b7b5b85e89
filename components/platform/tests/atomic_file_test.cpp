// The file writer: a target holds its old content or the new one, never a part, and a failed
// write leaves nothing behind.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temporary_name.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "failing_syscalls.hpp"
#include "platform/testing/file_size_limit.hpp"
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;
using Stage = FileWriteError::Stage;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("drevane-atomic-file-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Every entry of the folder with its content (a link or folder as "<link>" or "<folder>").
  std::map<std::string, std::string> folder_content() const {
    std::map<std::string, std::string> content;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_symlink()) {
        content[name] = "<link>";
      } else if (entry.is_directory()) {
        content[name] = "<folder>";
      } else {
        content[name] = read(entry.path());
      }
    }
    return content;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }

  fs::path folder_;
};

TEST_F(AtomicFile, BothWritersPutExactlyTheBytesInPlaceAndNothingElse) {
  const std::string binary("line\r\n\0\xff end", 12);
  struct Case {
    fs::path name;
    std::string bytes;
    bool create_new;
  };
  for (const Case& c : std::vector<Case>{{"empty.json", "", false},
                                         {"text.json", "{\"a\":1}\n", false},
                                         {"binary", binary, false},
                                         {"new.json", "{\"b\":2}", true},
                                         {"new-empty", "", true},
                                         {fs::path(u8"Ünïcode ✓.json"), "x", true}}) {
    SCOPED_TRACE(c.name);
    const auto target = folder_ / c.name;
    const auto written =
        c.create_new ? create_new_file(target, c.bytes) : replace_file(target, c.bytes);
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(read(target), c.bytes);
  }
  EXPECT_EQ(folder_content().size(), 6u) << "no temporary file is left";
}

TEST_F(AtomicFile, ReplaceFileReplacesAnExistingFile) {
  write(folder_ / "settings.json", "old and longer than the new content");
  ASSERT_TRUE(replace_file(folder_ / "settings.json", "new").has_value());
  EXPECT_EQ(folder_content(), (std::map<std::string, std::string>{{"settings.json", "new"}}));
}

TEST_F(AtomicFile, CreateNewFileLeavesWhateverIsThereAlone) {
  write(folder_ / "taken.json", "old");
  fs::create_directory(folder_ / "folder.json");
  const auto before = folder_content();
  for (const char* name : {"taken.json", "folder.json"}) {
    SCOPED_TRACE(name);
    const auto written = create_new_file(folder_ / name, "new");
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().exists);
    EXPECT_EQ(written.error().stage, Stage::Write);
    EXPECT_FALSE(written.error().message.empty());
  }
  EXPECT_EQ(folder_content(), before);
}

TEST_F(AtomicFile, AMissingFolderIsACreateFailureWithTheSystemText) {
  for (const bool create_new : {false, true}) {
    const auto target = folder_ / "missing" / "settings.json";
    const auto written = create_new ? create_new_file(target, "x") : replace_file(target, "x");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().stage, Stage::Create);
    EXPECT_FALSE(written.error().exists) << "the target's absence is not its presence";
    EXPECT_FALSE(written.error().message.empty());
  }
  EXPECT_TRUE(folder_content().empty());
}

// Writers racing on one target while a reader watches it: the reader only ever sees one of the
// complete contents, and the last write leaves one complete content and no temporary file.
TEST_F(AtomicFile, ConcurrentWritersAndAReaderNeverSeeAPartialFile) {
  const auto target = folder_ / "preset.json";
  std::vector<std::string> contents;
  for (char c = 'a'; c < 'a' + 4; ++c) contents.emplace_back(std::size_t{64 * 1024}, c);
  ASSERT_TRUE(replace_file(target, contents[0]).has_value());
  const std::set<std::string> whole(contents.begin(), contents.end());

  std::atomic<bool> writing{true};
  std::atomic<int> partial_reads{0};
  std::atomic<int> refused_opens{0};
  std::thread reader([&] {
    while (writing) {
      std::ifstream in(target, std::ios::binary);
      if (!in) {
        ++refused_opens;
        continue;
      }
      const std::string content{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
      if (!whole.contains(content)) ++partial_reads;
    }
  });
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (const auto& content : contents) {
    writers.emplace_back([&, content] {
      for (int i = 0; i < 25; ++i) {
        if (!replace_file(target, content)) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  reader.join();

#ifndef _WIN32
  // Windows refuses to replace a file while another handle has it open, and to open a file while
  // it is being replaced: a write or an open may fail there, and the target stays whole all the
  // same.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(refused_opens, 0);
#endif
  EXPECT_EQ(partial_reads, 0);
  const auto left = folder_content();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(whole.contains(left.at("preset.json")));
}

// A sweep never takes the temporary file of a write going on (at most the empty file just made,
// before it is held, which the write then makes anew): every write succeeds, and no temporary file
// is left.
TEST_F(AtomicFile, WritesGoingOnOutlastSweeps) {
  std::atomic<bool> writing = true;
  std::thread sweeper([&] {
    while (writing) remove_stale_temporary_files(folder_);
  });
  int failures = 0;
  for (int i = 0; i < 150; ++i) {
    if (!replace_file(folder_ / "settings.json", "settings " + std::to_string(i))) ++failures;
  }
  writing = false;
  sweeper.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(folder_content(),
            (std::map<std::string, std::string>{{"settings.json", "settings 149"}}));
}

// A temporary name fits wherever its target's name fits: the target's name is cut to make room
// for the dot and the suffix, and only between two characters.
TEST(TemporaryName, StaysWithinTheLongestNameAndCutsBetweenCharacters) {
  const std::u8string flag = u8"\U0001F3C1";  // 4 bytes of UTF-8, 2 units of UTF-16
  struct Case {
    std::u8string name;
    std::uint64_t suffix;
    std::u8string temporary;
  };
  for (const Case& c : std::vector<Case>{
           {u8"Night.json", 7, u8".Night.json.tmp-7"},
           {std::u8string(245, u8'x'), 7, u8"." + std::u8string(245, u8'x') + u8".tmp-7"},
           {std::u8string(255, u8'x'), 7, u8"." + std::u8string(248, u8'x') + u8".tmp-7"},
           {std::u8string(255, u8'x'), UINT64_MAX,
            u8"." + std::u8string(229, u8'x') + u8".tmp-18446744073709551615"},
           // The room ends inside the flag, in UTF-8 as in UTF-16: the flag goes whole.
           {std::u8string(247, u8'x') + flag, 7, u8"." + std::u8string(247, u8'x') + u8".tmp-7"},
       }) {
    const fs::path folder = fs::path("folder");
    const fs::path temporary = temporary_beside(folder / c.name, c.suffix);
    EXPECT_EQ(temporary.parent_path(), folder);
    const std::u8string name = temporary.filename().u8string();
    EXPECT_EQ(std::string(name.begin(), name.end()),
              std::string(c.temporary.begin(), c.temporary.end()));
    EXPECT_LE(temporary.filename().native().size(), max_name_units);
  }
}

#ifndef _WIN32

using testing::FileSizeLimit;

TEST_F(AtomicFile, AWriteThatFailsPartWayLeavesTheOldFileWholeAndNoTemporary) {
  write(folder_ / "Night.json", "old");
  const auto before = folder_content();
  const std::string long_content(4096, 'n');
  for (const auto& [name, create_new] :
       std::vector<std::pair<std::string, bool>>{{"Night.json", false}, {"Day.json", true}}) {
    SCOPED_TRACE(name);
    std::expected<void, FileWriteError> written;
    {
      FileSizeLimit limit(64);
      written = create_new ? create_new_file(folder_ / name, long_content)
                           : replace_file(folder_ / name, long_content);
    }
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().stage, Stage::Write);
    EXPECT_EQ(written.error().message, "File too large");
    EXPECT_FALSE(written.error().exists);
  }
  EXPECT_EQ(folder_content(), before);
}

TEST_F(AtomicFile, CreateNewFileNeverFollowsALinkAtTheTarget) {
  // A dangling link where the file would go: following it would create a file elsewhere.
  const auto elsewhere = folder_ / "elsewhere";
  fs::create_symlink(elsewhere, folder_ / "Night.json");
  const auto written = create_new_file(folder_ / "Night.json", "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().exists);
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(folder_content(), (std::map<std::string, std::string>{{"Night.json", "<link>"}}));
}

TEST_F(AtomicFile, ReplaceFileReplacesALinkInsteadOfWritingThroughIt) {
  const auto elsewhere = folder_ / "elsewhere";
  write(elsewhere, "outside");
  fs::create_symlink(elsewhere, folder_ / "Night.json");
  ASSERT_TRUE(replace_file(folder_ / "Night.json", "new").has_value());
  EXPECT_EQ(folder_content(),
            (std::map<std::string, std::string>{{"Night.json", "new"}, {"elsewhere", "outside"}}));
}

TEST_F(AtomicFile, BothWritersTakeTheLongestNamesTheFileSystemTakes) {
  for (const auto& [name, create_new] : std::vector<std::pair<std::string, bool>>{
           {std::string(240, 'r') + ".json", false},
           {std::string(240, 'n') + ".json", true},
           {std::string(250, 'R') + ".json", false},
           {std::string(250, 'N') + ".json", true},
       }) {
    SCOPED_TRACE(name.size());
    const auto written = create_new ? create_new_file(folder_ / name, "preset")
                                    : replace_file(folder_ / name, "preset");
    ASSERT_TRUE(written.has_value()) << written.error().message;
    EXPECT_EQ(read(folder_ / name), "preset");
  }
  EXPECT_EQ(folder_content().size(), 4u) << "no temporary file is left";
}

// FAT and exFAT have no hard links, and some file systems take no rename flags: a new file is
// still created whole, never over anything already there, and leaves no temporary file.
TEST_F(AtomicFile, CreateNewFileWorksWithoutHardLinksAndWithoutExclusiveRename) {
  // Machines without the old link call have linkat only.
  std::vector<testing::FailingCall> no_links{{SYS_linkat, EPERM}};
#ifdef SYS_link
  no_links.push_back({SYS_link, EPERM});
#endif
  std::vector<testing::FailingCall> no_links_no_flags = no_links;
  no_links_no_flags.push_back({SYS_renameat2, EINVAL});
  struct Case {
    std::string what;
    std::vector<testing::FailingCall> failing;
  };
  for (const Case& c : std::vector<Case>{
           {"no hard links", no_links},
           {"no hard links and no rename flags", no_links_no_flags},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write(folder_ / "taken.json", "old");
    const auto results = testing::with_failing_syscalls(c.failing, [&] {
      return std::pair{create_new_file(folder_ / "new.json", "new"),
                       create_new_file(folder_ / "taken.json", "new")};
    });
    if (!results) GTEST_SKIP() << "this system cannot filter system calls";
    const auto& [created, refused] = *results;
    ASSERT_TRUE(created.has_value()) << created.error().message;
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().exists);
    EXPECT_EQ(refused.error().stage, Stage::Write);
    EXPECT_EQ(folder_content(),
              (std::map<std::string, std::string>{{"new.json", "new"}, {"taken.json", "old"}}));
  }
}

// What a killed save leaves behind is removed at the next start, and nothing else: not another
// name, not a link or what it leads to, not a folder, not the file of a save going on.
TEST_F(AtomicFile, AStaleFileSweepRemovesOnlyUnheldTemporaryFilesOfTheirNaming) {
  const fs::path config = folder_ / "config";
  const fs::path outside = folder_ / "outside";
  fs::create_directories(config);
  fs::create_directories(outside);
  const std::vector<std::string> stale{".settings.json.tmp-1234567890", ".Night.json.tmp-0",
                                       ".N.json.tmp-18446744073709551615"};
  const std::vector<std::string> other_names{
      "settings.json.tmp-1",                    // not hidden
      ".Night.json.tmp-",                       // no number
      ".Night.json.tmp-12a",                    // not a number
      ".Night.json.tmp-123456789012345678901",  // longer than any 64-bit number
      ".Night.json.update-Ab12Cd",
      "Night.json",
      ".hidden"};
  for (const auto& name : stale) write(config / name, "half a save");
  for (const auto& name : other_names) write(config / name, "keep");
  write(outside / "precious", "precious");
  fs::create_symlink(outside / "precious", config / ".link.json.tmp-5");
  fs::create_directory(config / ".folder.tmp-6");
  write(config / ".folder.tmp-6" / "inside", "keep");
  ASSERT_EQ(::mkfifo((config / ".fifo.tmp-7").c_str(), 0600), 0);  // never opened to wait on
  // A save going on, in this process or another, holds its file locked.
  write(config / ".held.json.tmp-8", "being written");
  const int held = ::open((config / ".held.json.tmp-8").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  const auto swept = remove_stale_temporary_files(config);
  ::close(held);

  std::set<fs::path> expected;
  for (const auto& name : stale) expected.insert(config / name);
  EXPECT_EQ(std::set<fs::path>(swept.removed.begin(), swept.removed.end()), expected);
  EXPECT_TRUE(swept.failures.empty()) << swept.failures.front();
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(config / name)));
  for (const auto& name : other_names) EXPECT_EQ(read(config / name), "keep") << name;
  EXPECT_TRUE(fs::is_symlink(config / ".link.json.tmp-5"));
  EXPECT_EQ(read(outside / "precious"), "precious");
  EXPECT_EQ(read(config / ".folder.tmp-6" / "inside"), "keep");
  EXPECT_TRUE(fs::is_fifo(config / ".fifo.tmp-7"));
  EXPECT_EQ(read(config / ".held.json.tmp-8"), "being written");

  // A folder that is not there has nothing to remove.
  const auto none = remove_stale_temporary_files(folder_ / "missing");
  EXPECT_TRUE(none.removed.empty() && none.failures.empty());
}

#endif

}  // namespace
}  // namespace platform
