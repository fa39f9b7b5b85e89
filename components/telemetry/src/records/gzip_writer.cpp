/*
 * Writes text to a file as one gzip stream through zlib. Small writes collect in an 8 KiB text
 * buffer; when that would overflow, the text goes to deflate, whose output collects in a 32 KiB
 * buffer that spill writes to the file once it is full. sync_flush pushes everything written so
 * far to the file at a deflate sync point. finish ends the stream, writes the trailer and closes
 * the file, after which every write, flush or finish fails. The Impl lives on the heap so that the
 * z_stream, the header and the name that zlib points to keep their addresses when a GzipWriter is
 * moved.
 */
#include "telemetry/gzip_writer.hpp"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace telemetry {
namespace {

constexpr std::size_t kTextBufferSize = 8 * 1024;
constexpr std::size_t kCompressedBufferSize = 32 * 1024;
constexpr int kCompressionLevel = 6;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int kMemoryLevel = 8;

std::string system_error_text() { return std::strerror(errno); }

}  // namespace

void FileCloser::operator()(std::FILE* file) const noexcept { std::fclose(file); }

struct GzipWriter::Impl {
  UniqueFile file;
  z_stream stream{};
  gz_header header{};
  std::string stored_name;
  std::string text;
  std::vector<unsigned char> compressed = std::vector<unsigned char>(kCompressedBufferSize);
  std::size_t compressed_used = 0;
  // True between deflateInit2 and deflateEnd, so zlib's state is released exactly once, either by
  // finish or by the destructor.
  bool stream_open = false;

  ~Impl() {
    if (stream_open) deflateEnd(&stream);
  }

  std::expected<void, std::string> spill() {
    if (compressed_used == 0) return {};
    // A short write counts as a failure, and the buffer is left as it was.
    const std::size_t written = std::fwrite(compressed.data(), 1, compressed_used, file.get());
    if (written != compressed_used) return std::unexpected(system_error_text());
    compressed_used = 0;
    return {};
  }

  // Feeds `size` bytes to the encoder with the given flush mode until all of them are consumed
  // and, for a flush, until the encoder has nothing more to give.
  std::expected<void, std::string> compress(const char* data, std::size_t size, int flush) {
    // The const_cast only satisfies zlib's non-const next_in; deflate reads the input without
    // changing it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    for (;;) {
      // The output buffer goes to the file only once deflate has filled it, so several small calls
      // share one fwrite.
      if (compressed_used == compressed.size()) {
        if (auto spilled = spill(); !spilled) return spilled;
      }
      stream.next_out = compressed.data() + compressed_used;
      stream.avail_out = static_cast<uInt>(compressed.size() - compressed_used);
      const int rc = deflate(&stream, flush);
      // After the call, the used part of the buffer is its size minus the space deflate left free.
      compressed_used = compressed.size() - stream.avail_out;
      if (rc == Z_STREAM_ERROR) return std::unexpected(std::string("deflate stream error"));
      // With Z_FINISH, deflate must be called again until it reports Z_STREAM_END, since the
      // trailer may need more room than one buffer has.
      if (flush == Z_FINISH) {
        if (rc == Z_STREAM_END) return {};
        continue;
      }
      // The work is done once all input is consumed and deflate left output space free, which
      // means it had no more pending output. A full buffer may hide more output, so the loop
      // spills and calls deflate again.
      if (stream.avail_in == 0 && stream.avail_out != 0) return {};
    }
  }

  std::expected<void, std::string> drain_text(int flush) {
    auto compressed_text = compress(text.data(), text.size(), flush);
    // The text buffer is cleared even when compression fails.
    text.clear();
    return compressed_text;
  }
};

GzipWriter::GzipWriter(UniqueFile file, const GzipHeader& header)
    : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.file = std::move(file);
  impl.text.reserve(kTextBufferSize);
  const int rc = deflateInit2(&impl.stream, kCompressionLevel, Z_DEFLATED, kGzipWindowBits,
                              kMemoryLevel, Z_DEFAULT_STRATEGY);
  // The constructor throws instead of returning an error, so an existing GzipWriter always starts
  // with an open stream.
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  if (rc != Z_OK) throw std::logic_error("deflateInit2 refused its fixed parameters");
  impl.stream_open = true;
  impl.stored_name = header.file_name;
  impl.header.time = header.modification_time;
  impl.header.os = header.operating_system;
  // An empty name stores no name in the header. Otherwise zlib reads the name up to its null
  // terminator, which std::string's data provides.
  impl.header.name =
      impl.stored_name.empty() ? Z_NULL : reinterpret_cast<Bytef*>(impl.stored_name.data());
  if (deflateSetHeader(&impl.stream, &impl.header) != Z_OK) {
    throw std::logic_error("deflateSetHeader refused before the first write");
  }
}

GzipWriter::GzipWriter(GzipWriter&&) noexcept = default;
GzipWriter& GzipWriter::operator=(GzipWriter&&) noexcept = default;
GzipWriter::~GzipWriter() = default;

// A moved-from writer, which has no Impl, and a finished one both count as finished.
bool GzipWriter::finished() const { return !impl_ || !impl_->file; }

std::expected<void, std::string> GzipWriter::write(std::string_view text) {
  Impl& impl = *impl_;
  if (!impl.file) return std::unexpected(std::string("write after the gzip stream was finished"));
  // With 8000 bytes buffered, a 500-byte write first compresses the 8000 and then buffers the 500.
  // A write of 8192 bytes or more goes straight to deflate after any buffered text, so the byte
  // order is kept.
  if (impl.text.size() + text.size() > kTextBufferSize) {
    if (auto drained = impl.drain_text(Z_NO_FLUSH); !drained) return drained;
  }
  if (text.size() >= kTextBufferSize) return impl.compress(text.data(), text.size(), Z_NO_FLUSH);
  impl.text.append(text);
  return {};
}

std::expected<void, std::string> GzipWriter::sync_flush() {
  Impl& impl = *impl_;
  if (!impl.file) return std::unexpected(std::string("flush after the gzip stream was finished"));
  // Z_SYNC_FLUSH makes deflate emit all pending output up to a byte boundary, so a reader can
  // decompress everything written so far. The spill and fflush then move it out of both buffers to
  // the OS.
  if (auto drained = impl.drain_text(Z_SYNC_FLUSH); !drained) return drained;
  if (auto spilled = impl.spill(); !spilled) return spilled;
  if (std::fflush(impl.file.get()) != 0) return std::unexpected(system_error_text());
  return {};
}

std::expected<void, std::string> GzipWriter::finish() {
  Impl& impl = *impl_;
  if (!impl.file) return std::unexpected(std::string("the gzip stream was already finished"));
  // Each step runs only if the one before succeeded, but the file is closed and the deflate state
  // released either way. The first error is the one returned.
  auto result = impl.drain_text(Z_FINISH);
  if (result) result = impl.spill();
  // Releasing before closing leaves impl.file empty, and that empty file is what marks the writer
  // finished for later calls.
  std::FILE* file = impl.file.release();
  if (std::fclose(file) != 0 && result) result = std::unexpected(system_error_text());
  deflateEnd(&impl.stream);
  impl.stream_open = false;
  return result;
}

}  // namespace telemetry
