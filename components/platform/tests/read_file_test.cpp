// The reader of data files: regular files within a bound only, refused unread otherwise, and
// never waiting on what it opens.
#include "platform/read_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include "platform/testing/fifo.hpp"
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the temporary directory, named with a random number so
// concurrent runs do not collide. TearDown removes the folder with everything in it.
class ReadFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("drevane-read-file-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Each call replaces the file's contents. Binary mode writes "\r\n" and other bytes unchanged.
  void write(const fs::path& name, const std::string& content) const {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }

  fs::path folder_;
};

TEST_F(ReadFile, ReadsARegularFileWithinTheBoundAndRefusesALargerOneUnread) {
  struct Case {
    std::string what;
    std::string content;
    std::optional<std::string> refusal;
  };
  // The cases sit around a bound of 16 bytes. 16 bytes are read, and 17 are refused with a message
  // naming the bound. Empty content reads as an empty string. A NUL and 0xff pass unchanged, since
  // read_regular_file does not check for text.
  for (const Case& c : std::vector<Case>{
           {"empty", "", std::nullopt},
           {"binary", std::string("a\0\xff\r\n", 5), std::nullopt},
           {"exactly the bound", std::string(16, 'x'), std::nullopt},
           {"one byte more", std::string(17, 'x'), "the file is larger than 16 bytes"},
       }) {
    SCOPED_TRACE(c.what);
    write("file.json", c.content);
    const auto read = read_regular_file(folder_ / "file.json", 16);
    if (c.refusal) {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error().message, *c.refusal);
      // A size refusal is not reported as a missing file.
      EXPECT_FALSE(read.error().missing);
    } else {
      ASSERT_TRUE(read.has_value()) << read.error().message;
      EXPECT_EQ(*read, c.content);
    }
  }
}

// The missing flag separates a path that does not exist from one that exists but is not a readable
// regular file, here a directory. Both cases still carry a message.
TEST_F(ReadFile, TellsAMissingFileFromOneThatCannotBeRead) {
  const auto missing = read_regular_file(folder_ / "missing.json", 16);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().missing);
  EXPECT_FALSE(missing.error().message.empty());

  fs::create_directory(folder_ / "folder.json");
  const auto folder = read_regular_file(folder_ / "folder.json", 16);
  ASSERT_FALSE(folder.has_value());
  EXPECT_FALSE(folder.error().missing);
  EXPECT_FALSE(folder.error().message.empty());
}

// read_text_file applies max_data_file_size as its bound (1048576 in the message) and then checks
// UTF-8. A lone 0xe9 is a lead byte with no continuation, so the check fails.
TEST_F(ReadFile, TextMustBeUtf8AndWithinAMebibyteByDefault) {
  write("latin1.json", "caf\xe9");
  write("big.json", std::string(max_data_file_size + 1, ' '));
  write("whole.json", std::string(max_data_file_size, ' '));
  EXPECT_EQ(read_text_file(folder_ / "latin1.json").error().message,
            "stream did not contain valid UTF-8");
  EXPECT_EQ(read_text_file(folder_ / "big.json").error().message,
            "the file is larger than 1048576 bytes");
  EXPECT_EQ(read_text_file(folder_ / "whole.json").value().size(), max_data_file_size);
}

#ifndef _WIN32

// Opening a FIFO that has no writer could block. As the assertion message states, the outer value
// is present only if the read returned, and the inner value is the read's own result.
TEST_F(ReadFile, AFifoIsRefusedAtOnceInsteadOfWaitedOn) {
  const testing::Fifo fifo(folder_ / "settings.json");
  const auto read = fifo.finishes([&] { return read_text_file(folder_ / "settings.json"); });
  ASSERT_TRUE(read.has_value()) << "the read waited for a writer";
  ASSERT_FALSE(read->has_value());
  EXPECT_EQ(read->error().message, "not a regular file");
}

#endif

}  // namespace
}  // namespace platform
