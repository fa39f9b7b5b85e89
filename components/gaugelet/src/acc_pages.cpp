/*
 * Converts the raw bytes of the game's physics, graphics and static shared-memory pages into
 * snapshot structs. Each convert function first checks that the page is at least as long as its
 * layout, then copies fields from fixed byte offsets with memcpy. The static page's version text
 * is turned from UTF-16 into UTF-8, and is left empty when its surrogates do not pair.
 */
#include "gaugelet/acc_pages.hpp"

#include <bit>
#include <cstring>

namespace gaugelet::acc {

// Fields are copied straight into native types, which matches the pages' byte order only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little,
              "the pages are read in place as little-endian");

namespace {

// memcpy copies a field at any offset, whatever its alignment. There is no bounds check, so
// callers pass only offsets inside a page that check_size has accepted.
template <typename T>
T read_at(std::span<const std::byte> page, std::size_t offset) {
  T value{};
  std::memcpy(&value, page.data() + offset, sizeof value);
  return value;
}

template <typename T, std::size_t N>
std::array<T, N> read_array(std::span<const std::byte> page, std::size_t offset) {
  std::array<T, N> values{};
  std::memcpy(values.data(), page.data() + offset, sizeof values);
  return values;
}

// A page longer than its layout is accepted. For example, a physics page of 100 bytes against a
// layout of 200 yields "physics page is 100 bytes, shorter than its layout of 200 bytes".
std::expected<void, std::string> check_size(std::span<const std::byte> page, std::size_t layout,
                                            std::string_view what) {
  if (page.size() >= layout) return {};
  return std::unexpected(std::string(what) + " page is " + std::to_string(page.size()) +
                         " bytes, shorter than its layout of " + std::to_string(layout) + " bytes");
}

}  // namespace

std::expected<PhysicsSnapshot, std::string> convert_physics_page(std::span<const std::byte> page) {
  if (auto size = check_size(page, physics_page_size, "physics"); !size) {
    return std::unexpected(size.error());
  }
  PhysicsSnapshot snapshot;
  snapshot.packet_id = read_at<std::int32_t>(page, 0);
  snapshot.gas = read_at<float>(page, 4);
  snapshot.brake = read_at<float>(page, 8);
  snapshot.gear = read_at<std::int32_t>(page, 16);
  snapshot.rpm = read_at<std::int32_t>(page, 20);
  snapshot.steer_angle = read_at<float>(page, 24);
  snapshot.speed_kmh = read_at<float>(page, 28);
  snapshot.velocity = read_array<float, 3>(page, 32);
  snapshot.acc_g = read_array<float, 3>(page, 44);
  // The per-wheel values lie in three separate arrays of four floats, and entry k of each goes
  // into wheel k.
  const auto slip = read_array<float, 4>(page, 56);
  const auto suspension = read_array<float, 4>(page, 184);
  const auto slip_angle = read_array<float, 4>(page, 656);
  for (std::size_t k = 0; k < 4; ++k) {
    snapshot.wheels[k] = WheelPhysics{slip[k], slip_angle[k], suspension[k]};
  }
  snapshot.heading = read_at<float>(page, 208);
  snapshot.abs = read_at<float>(page, 252);
  snapshot.clutch = read_at<float>(page, 364);
  return snapshot;
}

std::expected<GraphicsSnapshot, std::string> convert_graphics_page(
    std::span<const std::byte> page) {
  if (auto size = check_size(page, graphics_page_size, "graphics"); !size) {
    return std::unexpected(size.error());
  }
  return GraphicsSnapshot{
      .packet_id = read_at<std::int32_t>(page, 0),
      .status = read_at<std::int32_t>(page, 4),
      .completed_laps = read_at<std::int32_t>(page, 132),
      .car_index = read_at<std::int32_t>(page, 1216),
  };
}

std::expected<StaticSnapshot, std::string> convert_static_page(std::span<const std::byte> page) {
  if (auto size = check_size(page, static_page_size, "static"); !size) {
    return std::unexpected(size.error());
  }
  // The version field is a fixed run of sm_version_units UTF-16 units at the start of the page.
  const auto units = read_array<char16_t, sm_version_units>(page, 0);
  return StaticSnapshot{utf16_field_to_string(units, sm_version_units)};
}

// Reads up to the smaller of units.size() and max_units, stopping early at a zero unit. A lone low
// surrogate, or a high surrogate without a low one after it, empties the whole result instead of
// being replaced. For example, {0x48, 0} gives "H" and {0xDC00} gives "".
std::string utf16_field_to_string(std::span<const char16_t> units, std::size_t max_units) {
  std::string text;
  const std::size_t count = std::min(units.size(), max_units);
  for (std::size_t i = 0; i < count && units[i] != 0; ++i) {
    char32_t code = units[i];
    if (code >= 0xDC00 && code <= 0xDFFF) return {};
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return {};
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (code >> 18));
      text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

}  // namespace gaugelet::acc
