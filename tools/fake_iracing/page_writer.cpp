/*
 * Lays out a shared page in caller-owned memory and keeps it updated for a reader. The page holds
 * a header, a table of variable headers, a block of session-info text and kBuffers data buffers.
 * The constructor computes that layout from the variable list, zero-fills the page and writes
 * every header and table field. set_session_info and publish then rewrite only their own regions.
 * Each bumps a counter after a release fence, so a reader that sees the new counter also sees the
 * data written before it. The page memory must outlive the writer.
 */
#include "page_writer.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace fake_iracing {
namespace {

// Byte offsets of the page header fields.
constexpr std::size_t kVer = 0, kStatus = 4, kTickRate = 8, kSessionInfoUpdate = 12,
                      kSessionInfoLen = 16, kSessionInfoOffset = 20, kNumVars = 24,
                      kVarHeaderOffset = 28, kNumBuf = 32, kBufLen = 36, kVarBufs = 48;
// The header area occupies this many bytes, and the variable-header table starts right after it
// (the constructor writes this value as the table's offset).
constexpr std::size_t kHeaderSize = 112;
constexpr std::size_t kVarHeaderSize = 144;
// Each buffer's entry in the header is this long: its tick is at +0 and its byte offset at +4.
constexpr std::size_t kVarBufSize = 16;

std::size_t kind_size(VarKind kind) {
  switch (kind) {
    case VarKind::Char:
    case VarKind::Bool:
      return 1;
    case VarKind::Int:
    case VarKind::BitField:
    case VarKind::Float:
      return 4;
    case VarKind::Double:
      return 8;
  }
  // Reached only for a value outside the named cases, such as one cast from an unlisted integer.
  throw std::invalid_argument("unknown variable kind");
}

// A sample value as an integer of the variable's width: NaN gives 0, values beyond the range its
// nearest end.
template <typename I>
I to_integer(double value) {
  if (std::isnan(value)) return 0;
  const double low = static_cast<double>(std::numeric_limits<I>::min());
  const double high = static_cast<double>(std::numeric_limits<I>::max());
  // Clamping first keeps the cast defined, since an out-of-range float-to-integer conversion is
  // undefined behaviour. For uint8_t, 300.0 gives 255 and -1.0 gives 0. The cast then truncates,
  // so 0.5 gives 0.
  return static_cast<I>(std::clamp(value, low, high));
}

// Example: 0 stays 0, 13 becomes 16 and 16 stays 16.
std::size_t round_up_16(std::size_t n) { return (n + 15) / 16 * 16; }

// Widths are summed with no per-variable alignment, so a Char followed by a Double puts the Double
// at offset 1. Together they need 9 bytes, which rounds up to 16.
std::size_t buffer_length(std::span<const VarSpec> vars) {
  std::size_t length = 0;
  for (const auto& var : vars) length += kind_size(var.kind);
  return round_up_16(length);
}

std::size_t session_info_offset(std::size_t var_count) {
  // The session text starts on a 16-byte boundary after the variable table. For three variables
  // this is 112 + 3 * 144 = 544, which is already a multiple of 16.
  return round_up_16(kHeaderSize + var_count * kVarHeaderSize);
}

}  // namespace

// Example with three Float variables: 544 + 65536 + 4 * 16 = 66144 bytes.
std::size_t PageWriter::page_size(std::span<const VarSpec> vars) {
  return session_info_offset(vars.size()) + kSessionInfoCapacity + kBuffers * buffer_length(vars);
}

template <typename T>
void PageWriter::put(std::size_t at, T value) {
  // memcpy writes at any offset, including unaligned ones such as 1, without alignment or aliasing
  // rules.
  std::memcpy(page_.data() + at, &value, sizeof value);
}

PageWriter::PageWriter(std::span<std::byte> page, std::vector<VarSpec> vars, std::int32_t tick_rate,
                       std::int32_t version)
    : page_(page) {
  // The size is checked before anything is written. Zero-filling afterwards leaves every field
  // that is not set, and the padding after names and units, reading as 0.
  if (page.size() < page_size(vars)) throw std::invalid_argument("page too small for its layout");
  std::ranges::fill(page_, std::byte{0});

  buf_len_ = buffer_length(vars);
  const std::size_t session = session_info_offset(vars.size());
  first_buffer_ = session + kSessionInfoCapacity;

  std::size_t offset = 0;
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::size_t at = kHeaderSize + i * kVarHeaderSize;
    const VarSpec& var = vars[i];
    // Both strings must be shorter than 32 bytes, so at least one zero byte from the fill always
    // ends each of them.
    if (var.name.size() >= 32 || var.unit.size() >= 32) {
      throw std::invalid_argument("variable name or unit too long: " + var.name);
    }
    put(at, static_cast<std::int32_t>(var.kind));
    put(at + 4, static_cast<std::int32_t>(offset));
    put(at + 8, std::int32_t{1});
    std::memcpy(page_.data() + at + 16, var.name.data(), var.name.size());
    std::memcpy(page_.data() + at + 112, var.unit.data(), var.unit.size());
    // publish reads each variable's spec and its buffer offset back from vars_, in table order.
    vars_.push_back({var, offset});
    offset += kind_size(var.kind);
  }

  put(kVer, version);
  put(kTickRate, tick_rate);
  put(kSessionInfoOffset, static_cast<std::int32_t>(session));
  put(kNumVars, static_cast<std::int32_t>(vars.size()));
  put(kVarHeaderOffset, static_cast<std::int32_t>(kHeaderSize));
  put(kNumBuf, static_cast<std::int32_t>(kBuffers));
  put(kBufLen, static_cast<std::int32_t>(buf_len_));
  for (std::size_t b = 0; b < kBuffers; ++b) {
    // The tick fields stay 0 from the fill until publish first writes each buffer.
    put(kVarBufs + b * kVarBufSize + 4, static_cast<std::int32_t>(first_buffer_ + b * buf_len_));
  }
  // The status is set last, after every other header field.
  set_connected(true);
}

void PageWriter::set_session_info(std::string_view text) {
  // Keeping one byte in reserve means a zero byte always ends the text. The memset clears any
  // longer earlier text.
  const std::size_t length = std::min(text.size(), kSessionInfoCapacity - 1);
  const std::size_t at = session_info_offset(vars_.size());
  std::memset(page_.data() + at, 0, kSessionInfoCapacity);
  std::memcpy(page_.data() + at, text.data(), length);
  put(kSessionInfoLen, static_cast<std::int32_t>(length));
  // The fence orders the text and length writes before the counter store. A reader that sees the
  // new count therefore finds the whole text.
  std::atomic_thread_fence(std::memory_order_release);
  put(kSessionInfoUpdate, ++session_info_update_);
}

void PageWriter::set_connected(bool connected) { put(kStatus, std::int32_t{connected ? 1 : 0}); }

void PageWriter::publish(const Sample& sample) {
  // Slots go 0, 1, 2, 3, 0 and so on, so each call overwrites the buffer written kBuffers calls
  // earlier.
  const std::size_t slot = next_buffer_;
  next_buffer_ = (next_buffer_ + 1) % kBuffers;
  const std::size_t tick_at = kVarBufs + slot * kVarBufSize;
  const std::size_t base = first_buffer_ + slot * buf_len_;

  // A tick of -1 marks the slot as being written. The fence keeps this store ahead of the data
  // stores.
  put(tick_at, std::int32_t{-1});
  std::atomic_thread_fence(std::memory_order_release);
  for (const auto& var : vars_) {
    const auto found = sample.find(var.spec.name);
    // Variables missing from the sample are written as 0.
    const double value = found == sample.end() ? 0.0 : found->second;
    const std::size_t at = base + var.offset;
    switch (var.spec.kind) {
      case VarKind::Char:
      case VarKind::Bool:
        put(at, to_integer<std::uint8_t>(value));
        break;
      case VarKind::Int:
        put(at, to_integer<std::int32_t>(value));
        break;
      case VarKind::BitField:
        put(at, to_integer<std::uint32_t>(value));
        break;
      case VarKind::Float:
        put(at, static_cast<float>(value));
        break;
      case VarKind::Double:
        put(at, value);
        break;
    }
  }
  std::atomic_thread_fence(std::memory_order_release);
  // The second fence orders the data before the new tick. Ticks count up from 1 on the first
  // publish.
  put(tick_at, ++tick_);
}

}  // namespace fake_iracing
