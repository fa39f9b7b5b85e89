/*
 * Reads newline-terminated lines from gzip-compressed bytes. Bytes come from a ByteInput, either a
 * file or a memory span, and zlib inflates them through fixed-size buffers. Impl owns the zlib
 * stream and both buffers: refill decompresses the next chunk of text, and read_line takes text
 * from that chunk up to and including each newline. Only one gzip member is read; after its end,
 * read_line returns empty lines.
 */
#include "telemetry/gzip_line_reader.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace telemetry {
namespace {

constexpr std::size_t kCompressedBufferSize = 32 * 1024;
constexpr std::size_t kTextBufferSize = 8 * 1024;
// 15 is the largest window size; adding 16 makes zlib accept only the gzip header and trailer.
constexpr int kGzipOnlyWindowBits = 15 + 16;

class FileInput final : public ByteInput {
 public:
  explicit FileInput(UniqueFile file) : file_(std::move(file)) {}
  std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file_.get());
    // A zero count without a stream error means end of file, which is reported as a read of 0.
    if (got == 0 && std::ferror(file_.get()))
      return std::unexpected(std::string(std::strerror(errno)));
    return got;
  }

 private:
  UniqueFile file_;
};

class MemoryInput final : public ByteInput {
 public:
  explicit MemoryInput(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
    // Copies what fits, never fails, and returns 0 once the span is used up.
    const std::size_t count = std::min(buffer.size(), rest_.size());
    std::copy_n(rest_.begin(), count, buffer.begin());
    rest_ = rest_.subspan(count);
    return count;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

}  // namespace

std::unique_ptr<ByteInput> file_input(UniqueFile file) {
  return std::make_unique<FileInput>(std::move(file));
}

std::unique_ptr<ByteInput> memory_input(std::span<const std::uint8_t> bytes) {
  return std::make_unique<MemoryInput>(bytes);
}

struct GzipLineReader::Impl {
  std::unique_ptr<ByteInput> input;
  z_stream stream{};
  // Set only after inflateInit2 succeeds, so the destructor only calls inflateEnd on an
  // initialised stream.
  bool stream_open = false;
  bool member_ended = false;
  bool input_ended = false;
  std::vector<std::uint8_t> compressed = std::vector<std::uint8_t>(kCompressedBufferSize);
  std::vector<char> text = std::vector<char>(kTextBufferSize);
  std::size_t text_begin = 0;
  std::size_t text_end = 0;

  ~Impl() {
    if (stream_open) inflateEnd(&stream);
  }

  // Decompresses the next piece of text into `text`. Leaves it empty at the end of the member.
  std::expected<void, std::string> refill() {
    text_begin = 0;
    text_end = 0;
    // Loops until some text has been produced or the member has ended, because inflate can consume
    // input without producing output.
    while (text_end == 0 && !member_ended) {
      // More input is read only after zlib has consumed all of the previous input.
      if (stream.avail_in == 0 && !input_ended) {
        auto got = input->read(compressed);
        if (!got) return std::unexpected(got.error());
        // A zero-byte read marks the input as ended; avail_in then stays 0.
        if (*got == 0) input_ended = true;
        stream.next_in = compressed.data();
        stream.avail_in = static_cast<uInt>(*got);
      }
      stream.next_out = reinterpret_cast<Bytef*>(text.data());
      stream.avail_out = static_cast<uInt>(text.size());
      const int rc = inflate(&stream, Z_NO_FLUSH);
      text_end = text.size() - stream.avail_out;
      if (rc == Z_STREAM_END) {
        member_ended = true;
      } else if (rc == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR) {
        return std::unexpected(
            std::string(stream.msg != nullptr ? stream.msg : "corrupt gzip data"));
      } else if (text_end == 0 && stream.avail_in == 0 && input_ended) {
        return std::unexpected(std::string("unexpected end of gzip data"));
      }
    }
    return {};
  }
};

GzipLineReader::GzipLineReader(std::unique_ptr<ByteInput> input) : impl_(std::make_unique<Impl>()) {
  impl_->input = std::move(input);
  const int rc = inflateInit2(&impl_->stream, kGzipOnlyWindowBits);
  // An allocation failure becomes bad_alloc; any other failure here is a logic_error, since the
  // parameters are fixed.
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  if (rc != Z_OK) throw std::logic_error("inflateInit2 refused its fixed parameters");
  impl_->stream_open = true;
}

GzipLineReader::GzipLineReader(GzipLineReader&&) noexcept = default;
GzipLineReader& GzipLineReader::operator=(GzipLineReader&&) noexcept = default;
GzipLineReader::~GzipLineReader() = default;

std::expected<std::size_t, std::string> GzipLineReader::read_line(std::string& line) {
  Impl& impl = *impl_;
  line.clear();
  for (;;) {
    if (impl.text_begin == impl.text_end) {
      if (auto refilled = impl.refill(); !refilled) return std::unexpected(refilled.error());
      // At the end of the member, this returns whatever was collected: a last line without a
      // newline returns its length, and 0 means there is nothing left.
      if (impl.text_end == 0) return line.size();
    }
    const std::string_view piece(impl.text.data() + impl.text_begin,
                                 impl.text_end - impl.text_begin);
    const std::size_t newline = piece.find('\n');
    // The take includes the newline itself, so a returned line keeps its '\n'.
    const std::size_t take = newline == std::string_view::npos ? piece.size() : newline + 1;
    // Checked before appending, so a line, including its newline, can never exceed kMaxLineLength.
    if (line.size() + take > kMaxLineLength) {
      return std::unexpected("line longer than " + std::to_string(kMaxLineLength) + " bytes");
    }
    line.append(piece.substr(0, take));
    impl.text_begin += take;
    if (newline != std::string_view::npos) return line.size();
  }
}

}  // namespace telemetry
