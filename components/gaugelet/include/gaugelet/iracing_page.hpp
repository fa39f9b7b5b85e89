#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace gaugelet {

// The game's shared-memory page and the event it signals once per new sample.
inline constexpr std::string_view kIRacingPageName = "Local\\IRSDKMemMapFileName";
inline constexpr std::string_view kIRacingEventName = "Local\\IRSDKDataValidEvent";

inline constexpr std::int32_t kIRacingVersion = 2;
inline constexpr std::int32_t kIRacingStatusConnected = 1;  // bit 0 of `status`
inline constexpr std::size_t kIRacingHeaderSize = 112;
inline constexpr std::size_t kIRacingVarHeaderSize = 144;
inline constexpr std::size_t kIRacingMaxBuffers = 4;
inline constexpr std::size_t kIRacingVarBufOffset = 48;  // first `VarBuf` in the header
inline constexpr std::size_t kIRacingVarBufSize = 16;

// Type of a telemetry variable; the element sizes are 1, 1, 4, 4, 4 and 8 bytes.
enum class VarType : std::int32_t {
  Char = 0,
  Bool = 1,
  Int = 2,
  BitField = 3,
  Float = 4,
  Double = 5
};

std::size_t var_type_size(VarType type);

struct VarBuf {
  std::int32_t tick_count = 0;
  std::int32_t buf_offset = 0;
  bool operator==(const VarBuf&) const = default;
};

// The header at the start of the page, as the game wrote it (nothing checked yet).
struct IRacingHeader {
  std::int32_t ver = 0;
  std::int32_t status = 0;
  std::int32_t tick_rate = 0;
  std::int32_t session_info_update = 0;
  std::int32_t session_info_len = 0;
  std::int32_t session_info_offset = 0;
  std::int32_t num_vars = 0;
  std::int32_t var_header_offset = 0;
  std::int32_t num_buf = 0;
  std::int32_t buf_len = 0;
  std::array<VarBuf, kIRacingMaxBuffers> var_buf{};
  bool operator==(const IRacingHeader&) const = default;
};

// One decoded variable header. `offset` and `count` are as the game wrote them; reads check them
// against the data buffer.
struct VarHeader {
  VarType var_type = VarType::Char;
  std::int32_t offset = 0;
  std::int32_t count = 0;
  bool count_as_time = false;
  std::string name;
  std::string desc;
  std::string unit;
};

using VarTable = std::map<std::string, VarHeader, std::less<>>;

// Where the parts of a page lie, every range checked to lie inside the page. Made only by
// `check_iracing_layout`.
class IRacingLayout {
 public:
  struct Range {
    std::size_t offset = 0;
    std::size_t length = 0;
  };

  Range var_table() const { return var_table_; }
  Range session_info() const { return session_info_; }
  // The newest data buffer: buffer 0 when fewer than two are in use, else the one with the
  // greatest tick (the first of equal ones).
  std::size_t newest_buffer() const { return newest_; }
  std::int32_t newest_tick() const { return newest_tick_; }
  Range buffer(std::size_t index) const { return buffers_[index]; }

 private:
  friend std::expected<IRacingLayout, std::string> check_iracing_layout(const IRacingHeader&,
                                                                        std::size_t);
  Range var_table_;
  Range session_info_;
  std::size_t newest_ = 0;
  std::int32_t newest_tick_ = 0;
  std::array<Range, kIRacingMaxBuffers> buffers_{};
};

// The header at the start of `page`; an error when the page cannot hold it.
std::expected<IRacingHeader, std::string> read_iracing_header(std::span<const std::byte> page);

// Checks every offset, count and length of `header` against a page of `page_size` bytes: the
// variable table, the buffer count (at most 4), each buffer in use and the session-info text.
std::expected<IRacingLayout, std::string> check_iracing_layout(const IRacingHeader& header,
                                                               std::size_t page_size);

// Decodes a run of 144-byte variable headers (the bytes of `IRacingLayout::var_table`). A header
// with an unknown type is left out; a later header of a name replaces an earlier one.
VarTable read_var_table(std::span<const std::byte> headers);

}  // namespace gaugelet
