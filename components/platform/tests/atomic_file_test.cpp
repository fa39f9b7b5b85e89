// The file writer: a target holds its old content or the new one, never a part, and a failed
// write leaves nothing behind.
#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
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

#endif

}  // namespace
}  // namespace platform
