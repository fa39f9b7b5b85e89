/*
 * Round-trips text through GzipWriter and GzipLineReader using files in a per-test temporary
 * directory. Tests write with a chosen header, inspect the raw bytes for the gzip header and
 * trailer, and read the lines back from memory or from the file. read_line returns the length of
 * the line it stored, 0 at a clean end of stream, or an error message. The tests use that to tell
 * a proper end from truncated, corrupt or non-gzip input, and from a line over kMaxLineLength.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "telemetry/gzip_line_reader.hpp"
#include "telemetry/gzip_writer.hpp"

namespace telemetry {
namespace {

namespace fs = std::filesystem;

class GzipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent test processes and tests apart, and anything
    // left by an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           ("drevane_gzip_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }

  static UniqueFile open(const fs::path& path, const char* mode) {
    UniqueFile file(std::fopen(path.string().c_str(), mode));
    // EXPECT rather than ASSERT, so a failed open is recorded while the empty file is still
    // returned to the caller.
    EXPECT_NE(file, nullptr) << path;
    return file;
  }

  static std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::vector<std::string> lines_of(std::span<const std::uint8_t> bytes) {
    GzipLineReader reader(memory_input(bytes));
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
      auto got = reader.read_line(line);
      EXPECT_TRUE(got.has_value()) << got.error();
      // The loop stops on an error as well as on 0, so a broken stream ends the list instead of
      // looping forever.
      if (!got || *got == 0) return lines;
      lines.push_back(line);
    }
  }

  void write_file(const fs::path& target, const GzipHeader& header, const std::string& text) {
    GzipWriter writer(open(target, "wb"), header);
    // An ASSERT in a helper returns only from the helper; the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(writer.write(text).has_value());
    ASSERT_TRUE(writer.finish().has_value());
  }

  fs::path dir_;
};

TEST_F(GzipFiles, DefaultHeaderIsTheFixedTenBytesAndLinesComeBackWithTheirEnds) {
  write_file(path("a.gz"), GzipHeader{}, "first\nsecond\r\nlast without end");
  const auto bytes = bytes_of(path("a.gz"));
  // Magic 1f 8b, method 8 (deflate), no flags, a zero modification time, no extra flags and an
  // operating-system byte of 0xff.
  const std::vector<std::uint8_t> expected_header{0x1f, 0x8b, 0x08, 0x00, 0x00,
                                                  0x00, 0x00, 0x00, 0x00, 0xff};
  // 18 bytes is the 10-byte header plus the 8-byte trailer.
  ASSERT_GE(bytes.size(), 18u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10), expected_header);
  // Trailer: the content's length, little-endian.
  const std::size_t n = bytes.size();
  // 30 is 6 + 8 + 16, the bytes of "first\n", "second\r\n" and "last without end".
  EXPECT_EQ(bytes[n - 4] | bytes[n - 3] << 8 | bytes[n - 2] << 16 | bytes[n - 1] << 24, 30);
  EXPECT_EQ(lines_of(bytes),
            (std::vector<std::string>{"first\n", "second\r\n", "last without end"}));
}

TEST_F(GzipFiles, HeaderCanCarryAStoredNameAndTime) {
  write_file(path("b.gz"), GzipHeader{"Engine.jsonl.gz", 0x665f1a2bu, 3}, "x\n");
  const auto bytes = bytes_of(path("b.gz"));
  // Flag byte 0x08 marks a stored name. The time is written little-endian as 2b 1a 5f 66, and the
  // header's third value, 3, lands in the last byte.
  const std::vector<std::uint8_t> expected{0x1f, 0x8b, 0x08, 0x08, 0x2b,
                                           0x1a, 0x5f, 0x66, 0x00, 0x03};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10), expected);
  // The stored name is 15 characters plus its terminating NUL.
  const std::string name(bytes.begin() + 10, bytes.begin() + 10 + 16);
  EXPECT_EQ(name, std::string("Engine.jsonl.gz\0", 16));
  EXPECT_EQ(lines_of(bytes), std::vector<std::string>{"x\n"});
}

TEST_F(GzipFiles, LargeAndManySmallWritesRoundTrip) {
  // A fixed seed makes the 3000 lines, each of 0 to 299 letters plus a newline, the same on every
  // run.
  std::mt19937 random(7);
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string line(random() % 300, 'a');
    for (char& c : line) c = static_cast<char>('a' + random() % 26);
    line += '\n';
    expected.push_back(line);
    text += line;
  }
  GzipWriter writer(open(path("c.gz"), "wb"), GzipHeader{});
  // One write bigger than the text buffer, then many small ones.
  const std::size_t half = text.size() / 2;
  ASSERT_TRUE(writer.write(std::string_view(text).substr(0, half)).has_value());
  // substr clamps at the end, so the last piece may be shorter than 37.
  for (std::size_t at = half; at < text.size(); at += 37) {
    ASSERT_TRUE(writer.write(std::string_view(text).substr(at, 37)).has_value());
  }
  ASSERT_TRUE(writer.finish().has_value());
  EXPECT_TRUE(writer.finished());
  EXPECT_FALSE(writer.write("late").has_value());
  EXPECT_EQ(lines_of(bytes_of(path("c.gz"))), expected);
}

TEST_F(GzipFiles, SyncFlushMakesTheTextReadableBeforeTheStreamEnds) {
  GzipWriter writer(open(path("d.gz"), "wb"), GzipHeader{});
  ASSERT_TRUE(writer.write("header\nline 1\n").has_value());
  ASSERT_TRUE(writer.sync_flush().has_value());
  // The process could die here: the file holds no trailer yet.
  const auto bytes = bytes_of(path("d.gz"));
  GzipLineReader reader(memory_input(bytes));
  std::string line;
  // Each count includes the line end, so "header\n" is 7 bytes.
  ASSERT_EQ(reader.read_line(line).value_or(0), 7u);
  EXPECT_EQ(line, "header\n");
  ASSERT_EQ(reader.read_line(line).value_or(0), 7u);
  EXPECT_EQ(line, "line 1\n");
  // With no trailer yet, the third read is an error rather than the 0 of a clean end.
  EXPECT_FALSE(reader.read_line(line).has_value());
  ASSERT_TRUE(writer.finish().has_value());
}

TEST_F(GzipFiles, ReaderRefusesWhatIsNotAWholeGzipMember) {
  write_file(path("e.gz"), GzipHeader{}, "some text\nmore text\n");
  auto good = bytes_of(path("e.gz"));
  auto bad_crc = good;
  // size - 8 is the first byte of the trailer's CRC-32, which comes before the 4-byte length.
  bad_crc[bad_crc.size() - 8] ^= 0xff;
  std::vector<std::uint8_t> plain_text{'{', '"', 'a', '"', '}', '\n'};
  std::vector<std::uint8_t> empty;
  // The 12 bytes are the whole header plus two bytes of compressed data.
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + 12);
  for (const auto* input : {&bad_crc, &plain_text, &empty, &cut}) {
    GzipLineReader reader(memory_input(*input));
    std::string line;
    bool failed = false;
    // Up to four reads are allowed because a CRC mismatch can show only after the lines before it
    // have been returned.
    for (int i = 0; i < 4 && !failed; ++i) {
      auto got = reader.read_line(line);
      failed = !got.has_value();
      if (failed) {
        EXPECT_FALSE(got.error().empty());
      }
      if (got && *got == 0) break;
    }
    EXPECT_TRUE(failed) << "input of " << input->size() << " bytes";
  }
}

TEST_F(GzipFiles, OverlongLineIsRefused) {
  write_file(path("f.gz"), GzipHeader{}, std::string(GzipLineReader::kMaxLineLength + 1, 'x'));
  const auto bytes = bytes_of(path("f.gz"));
  GzipLineReader reader(memory_input(bytes));
  std::string line;
  auto got = reader.read_line(line);
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find("line longer"), std::string::npos);
}

TEST_F(GzipFiles, FileInputReadsLikeMemoryInput) {
  write_file(path("g.gz"), GzipHeader{}, "one\ntwo\n");
  GzipLineReader reader(file_input(open(path("g.gz"), "rb")));
  std::string line;
  EXPECT_EQ(reader.read_line(line).value_or(0), 4u);
  EXPECT_EQ(reader.read_line(line).value_or(0), 4u);
  EXPECT_EQ(line, "two\n");
  // value_or(99) makes an error fail the check instead of passing as a 0.
  EXPECT_EQ(reader.read_line(line).value_or(99), 0u);
}

}  // namespace
}  // namespace telemetry
