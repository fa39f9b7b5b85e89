#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "telemetry/gzip_writer.hpp"

namespace telemetry {

// Where compressed bytes come from: an open file or memory that outlives the reader.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Fills up to `buffer.size()` bytes; 0 means the end of the input.
  virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) = 0;
};

std::unique_ptr<ByteInput> file_input(UniqueFile file);
std::unique_ptr<ByteInput> memory_input(std::span<const std::uint8_t> bytes);

// Decompresses one gzip member and hands out its text line by line. Compressed input is read in
// 32 KiB pieces, decompressed text in 8 KiB pieces.
class GzipLineReader {
 public:
  // A line longer than this is refused rather than held in memory.
  static constexpr std::size_t kMaxLineLength = 1024 * 1024;

  explicit GzipLineReader(std::unique_ptr<ByteInput> input);
  GzipLineReader(GzipLineReader&&) noexcept;
  GzipLineReader& operator=(GzipLineReader&&) noexcept;
  ~GzipLineReader();

  // Replaces `line` with the next line, its line end included (the last line of the text may
  // have none). Answers the number of bytes read: 0 at the end of the member. Errors are the
  // decoder's or the input's text.
  std::expected<std::size_t, std::string> read_line(std::string& line);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace telemetry
