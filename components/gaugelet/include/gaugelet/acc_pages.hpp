#pragma once

// The three shared-memory pages that ACC and AC Evo publish, and the snapshots taken of them.
// All numbers are little-endian; offsets are bytes from the start of a page.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace gaugelet::acc {

// Bytes of each page that a snapshot copies; a shorter page is refused.
inline constexpr std::size_t physics_page_size = 800;
inline constexpr std::size_t graphics_page_size = 1588;
inline constexpr std::size_t static_page_size = 820;

// Offsets of the fields read straight from a live page.
inline constexpr std::size_t packet_id_offset = 0;
inline constexpr std::size_t graphics_status_offset = 4;
inline constexpr std::size_t sm_version_units = 15;

// One wheel's share of the physics page's per-wheel arrays.
struct WheelPhysics {
  float slip = 0;
  float slip_angle = 0;
  float suspension_travel = 0;
};

struct PhysicsSnapshot {
  std::int32_t packet_id = 0;
  float gas = 0;
  float brake = 0;
  std::int32_t gear = 0;
  std::int32_t rpm = 0;
  float steer_angle = 0;
  float speed_kmh = 0;
  std::array<float, 3> velocity{};
  std::array<float, 3> acc_g{};          // lateral, longitudinal, vertical
  std::array<WheelPhysics, 4> wheels{};  // front left, front right, rear left, rear right
  float heading = 0;
  float abs = 0;
  float clutch = 0;
};

struct GraphicsSnapshot {
  std::int32_t packet_id = 0;
  std::int32_t status = 0;
  std::int32_t completed_laps = 0;
  std::int32_t car_index = 0;
};

struct StaticSnapshot {
  std::string sm_version;
};

// One moment of the game: snapshots shared with the reader that took them; they never change.
struct SimSnapshot {
  std::shared_ptr<const StaticSnapshot> static_page;
  std::shared_ptr<const PhysicsSnapshot> physics;
  std::shared_ptr<const GraphicsSnapshot> graphics;
};

// Decode a copy of a page; an error when it is shorter than the page's layout.
std::expected<PhysicsSnapshot, std::string> convert_physics_page(std::span<const std::byte> page);
std::expected<GraphicsSnapshot, std::string> convert_graphics_page(std::span<const std::byte> page);
std::expected<StaticSnapshot, std::string> convert_static_page(std::span<const std::byte> page);

// The units up to the first 0 unit or `max_units`, whichever comes first, as UTF-8; the empty
// text when they are not valid UTF-16 (a lone surrogate).
std::string utf16_field_to_string(std::span<const char16_t> units, std::size_t max_units);

struct SharedMemoryVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool operator==(const SharedMemoryVersion&) const = default;
};

// Accepts "major.minor[.more]" from 1.8 up to 1.65535; every dot-separated piece must be an
// unsigned 16-bit decimal number.
std::expected<SharedMemoryVersion, std::string> check_shared_memory_version(std::string_view text);

// The game's `status` on the graphics page: 1, 2 and 3 are the states in which ACC publishes a
// drive (replay, live, pause); AC Evo publishes its drive outside them.
constexpr bool acc_status_is_live(std::int32_t status) { return status >= 1 && status <= 3; }

}  // namespace gaugelet::acc
