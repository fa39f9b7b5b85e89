#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace telemetry {

// Closes a C stream; the owner of a file opened with std::fopen.
struct FileCloser {
  void operator()(std::FILE* file) const noexcept;
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The fields of a gzip member header that a writer chooses. The defaults give the header
// 1f 8b 08 00 00 00 00 00 00 ff (no name, no time, unknown system).
struct GzipHeader {
  std::string file_name;  // stored with the FNAME flag when not empty
  std::uint32_t modification_time = 0;
  std::uint8_t operating_system = 255;
};

// Writes one gzip member (deflate level 6) into a file: text goes through an 8 KiB buffer into
// the encoder, whose compressed output collects in a 32 KiB buffer before it reaches the file.
// Errors are the system's or the encoder's text. After `finish` the file is closed and further
// writes fail.
class GzipWriter {
 public:
  GzipWriter(UniqueFile file, const GzipHeader& header);
  GzipWriter(GzipWriter&&) noexcept;
  GzipWriter& operator=(GzipWriter&&) noexcept;
  ~GzipWriter();

  std::expected<void, std::string> write(std::string_view text);

  // Pushes everything written so far to the file in a form a reader can decode up to here
  // (a deflate sync point), without ending the member.
  std::expected<void, std::string> sync_flush();

  // Compresses the rest, writes the trailer (CRC-32 and length) and closes the file.
  std::expected<void, std::string> finish();

  // True once finished, and for a moved-from writer.
  bool finished() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace telemetry
