/*
 * Parses the game page. read_iracing_header copies the fixed header's raw int32 fields from fixed
 * offsets, without judging them. check_iracing_layout then turns the signed offsets and lengths
 * into ranges proven to lie within the page, and picks the in-use data buffer with the highest
 * tick count. read_var_table decodes a slice of fixed-size variable entries into a map keyed by
 * name.
 */
#include "gaugelet/iracing_page.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <optional>

#include "gaugelet/iracing_cp1252.hpp"

namespace gaugelet {
namespace {

// No bounds check here; every caller reads at offsets it has already proven lie inside `bytes`.
std::int32_t read_i32(std::span<const std::byte> bytes, std::size_t offset) {
  static_assert(std::endian::native == std::endian::little, "the page is little-endian");
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A range given by the game as signed offset and length, when it lies within `size` bytes.
std::optional<IRacingLayout::Range> checked_range(std::int64_t offset, std::int64_t length,
                                                  std::size_t size) {
  if (offset < 0 || length < 0) return std::nullopt;
  // Both values are known to be non-negative at this point, so the unsigned sum cannot wrap. Even
  // two INT32_MAX-sized int32 inputs add up safely in 64 bits.
  if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > size) {
    return std::nullopt;
  }
  return IRacingLayout::Range{static_cast<std::size_t>(offset), static_cast<std::size_t>(length)};
}

bool known_var_type(std::int32_t raw) {
  // Assumes the VarType enumerators run contiguously from Char to Double; any raw value outside
  // that span counts as unknown.
  return raw >= static_cast<std::int32_t>(VarType::Char) &&
         raw <= static_cast<std::int32_t>(VarType::Double);
}

}  // namespace

std::size_t var_type_size(VarType type) {
  switch (type) {
    case VarType::Char:
    case VarType::Bool:
      return 1;
    case VarType::Int:
    case VarType::BitField:
    case VarType::Float:
      return 4;
    case VarType::Double:
      return 8;
  }
  // Zero is returned for a value outside the listed enumerators.
  return 0;
}

std::expected<IRacingHeader, std::string> read_iracing_header(std::span<const std::byte> page) {
  // Checked once up front, so every fixed-offset read below stays in bounds.
  if (page.size() < kIRacingHeaderSize) {
    return std::unexpected(
        fmt::format("iRacing page of {} bytes is smaller than its {}-byte header", page.size(),
                    kIRacingHeaderSize));
  }
  IRacingHeader header;
  header.ver = read_i32(page, 0);
  header.status = read_i32(page, 4);
  header.tick_rate = read_i32(page, 8);
  header.session_info_update = read_i32(page, 12);
  header.session_info_len = read_i32(page, 16);
  header.session_info_offset = read_i32(page, 20);
  header.num_vars = read_i32(page, 24);
  header.var_header_offset = read_i32(page, 28);
  header.num_buf = read_i32(page, 32);
  header.buf_len = read_i32(page, 36);
  // All kIRacingMaxBuffers slots are copied whatever num_buf says; check_iracing_layout decides
  // which slots are actually used.
  for (std::size_t i = 0; i < kIRacingMaxBuffers; ++i) {
    const std::size_t at = kIRacingVarBufOffset + i * kIRacingVarBufSize;
    header.var_buf[i] = {read_i32(page, at), read_i32(page, at + 4)};
  }
  return header;
}

std::expected<IRacingLayout, std::string> check_iracing_layout(const IRacingHeader& header,
                                                               std::size_t page_size) {
  IRacingLayout layout;

  const auto table = checked_range(
      header.var_header_offset, std::int64_t{header.num_vars} * kIRacingVarHeaderSize, page_size);
  if (header.num_vars < 0 || !table) {
    return std::unexpected(fmt::format(
        "iRacing variable table ({} headers at offset {}) lies outside the page of {} bytes",
        header.num_vars, header.var_header_offset, page_size));
  }
  layout.var_table_ = *table;

  const auto session =
      checked_range(header.session_info_offset, header.session_info_len, page_size);
  if (!session) {
    return std::unexpected(fmt::format(
        "iRacing session info ({} bytes at offset {}) lies outside the page of {} bytes",
        header.session_info_len, header.session_info_offset, page_size));
  }
  layout.session_info_ = *session;

  // A negative num_buf passes this check and is handled as a single buffer below.
  if (header.num_buf > static_cast<std::int32_t>(kIRacingMaxBuffers)) {
    return std::unexpected(
        fmt::format("iRacing buffer count {} is above {}", header.num_buf, kIRacingMaxBuffers));
  }
  // Any count below 2, including zero and negative values, still uses buffer 0. Example: num_buf 3
  // checks buffers 0, 1 and 2.
  const std::size_t in_use = header.num_buf < 2 ? 1 : static_cast<std::size_t>(header.num_buf);
  for (std::size_t i = 0; i < in_use; ++i) {
    const auto buffer = checked_range(header.var_buf[i].buf_offset, header.buf_len, page_size);
    if (!buffer) {
      return std::unexpected(fmt::format(
          "iRacing data buffer {} ({} bytes at offset {}) lies outside the page of {} bytes", i,
          header.buf_len, header.var_buf[i].buf_offset, page_size));
    }
    layout.buffers_[i] = *buffer;
    // Strictly greater, so on a tie the lower index stays newest. Example: ticks 10, 12, 12 make
    // buffer 1 the newest.
    if (i == 0 || header.var_buf[i].tick_count > header.var_buf[layout.newest_].tick_count) {
      layout.newest_ = i;
    }
  }
  layout.newest_tick_ = header.var_buf[layout.newest_].tick_count;
  return layout;
}

VarTable read_var_table(std::span<const std::byte> headers) {
  VarTable table;
  // Trailing bytes too short for a whole entry are ignored.
  for (std::size_t at = 0; at + kIRacingVarHeaderSize <= headers.size();
       at += kIRacingVarHeaderSize) {
    const auto entry = headers.subspan(at, kIRacingVarHeaderSize);
    const std::int32_t raw_type = read_i32(entry, 0);
    // Entries of an unknown type are skipped without any error.
    if (!known_var_type(raw_type)) continue;
    VarHeader var;
    var.var_type = static_cast<VarType>(raw_type);
    var.offset = read_i32(entry, 4);
    var.count = read_i32(entry, 8);
    var.count_as_time = entry[12] != std::byte{0};
    // Fixed entry layout: name is 32 bytes at 16, description 64 bytes at 48, unit 32 bytes at
    // 112.
    var.name = decode_cp1252(entry.subspan(16, 32), 32);
    var.desc = decode_cp1252(entry.subspan(48, 64), 64);
    var.unit = decode_cp1252(entry.subspan(112, 32), 32);
    // The key is copied out first because `var` itself is moved into the map in the same call.
    auto name = var.name;
    // A repeated name replaces the earlier entry, so the last entry with that name wins.
    table.insert_or_assign(std::move(name), std::move(var));
  }
  return table;
}

}  // namespace gaugelet
