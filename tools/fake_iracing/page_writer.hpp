#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fake_iracing {

// Variable types as the page encodes them.
enum class VarKind : std::int32_t {
  Char = 0,
  Bool = 1,
  Int = 2,
  BitField = 3,
  Float = 4,
  Double = 5
};

struct VarSpec {
  std::string name;
  VarKind kind;
  std::string unit;
};

// One sample: the value of each variable by name (encoded in the variable's type); variables not
// named are written as 0.
using Sample = std::map<std::string, double, std::less<>>;

// Lays out and updates the game's page in memory it does not own: the header, the variable
// headers, the session-info text and four rotating data buffers.
class PageWriter {
 public:
  static constexpr std::size_t kSessionInfoCapacity = 64 * 1024;
  static constexpr std::size_t kBuffers = 4;

  // Bytes a page with these variables needs.
  static std::size_t page_size(std::span<const VarSpec> vars);

  // Writes the header (version `version`, connected) and the variable table into `page`, which
  // must hold `page_size(vars)` bytes.
  PageWriter(std::span<std::byte> page, std::vector<VarSpec> vars, std::int32_t tick_rate,
             std::int32_t version = 2);

  // Replaces the session-info text and moves its update counter on. Longer texts are cut to
  // the capacity.
  void set_session_info(std::string_view text);

  void set_connected(bool connected);

  // Writes `sample` into the oldest buffer and gives it the next tick. The buffer is marked as
  // stale while it is written, so a reader never takes a half-written one as the newest.
  void publish(const Sample& sample);

  std::int32_t tick() const { return tick_; }

 private:
  struct Placed {
    VarSpec spec;
    std::size_t offset;
  };

  template <typename T>
  void put(std::size_t at, T value);

  std::span<std::byte> page_;
  std::vector<Placed> vars_;
  std::size_t buf_len_ = 0;
  std::size_t first_buffer_ = 0;
  std::int32_t tick_ = 0;
  std::int32_t session_info_update_ = 0;
  std::size_t next_buffer_ = 0;
};

}  // namespace fake_iracing
