/*
 * Connects to the game's shared-memory pages and then yields new samples from them, for ACC and
 * for AC Evo. The two differ in the order the pages are opened, the status they accept and the
 * check of the static page's version. An attempt opens the pages, waits for the status to pass,
 * reads and checks the static page once, then takes a first consistent copy of the physics and
 * graphics pages. connect() repeats attempts until one succeeds or the WaitBound ends.
 * ReaderAccess::next then watches the packet ids and replaces a held snapshot only with a copy
 * that no write overlapped.
 */
#include "gaugelet/acc_reader.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "gaugelet/acc_copy.hpp"

namespace gaugelet::acc {

using namespace std::chrono_literals;

namespace {

constexpr auto open_retry = 250ms;
constexpr auto status_retry = 100ms;
constexpr auto sample_poll = 2ms;

// A 32-bit field of a live page, copied as it is now.
std::expected<std::int32_t, std::string> read_i32(const platform::SharedMemory& page,
                                                  std::size_t offset) {
  std::int32_t value = 0;
  if (auto read = page.read(offset, std::as_writable_bytes(std::span(&value, 1))); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return value;
}

// The graphics page's first two fields, copied in one read: it is polled every 2 ms.
struct GraphicsHead {
  std::int32_t packet_id;
  std::int32_t status;
};
// The single 8-byte read in read_graphics_head is right only while the packet id and the status
// are the first two 32-bit fields, in that order.
static_assert(packet_id_offset == 0 && graphics_status_offset == sizeof(std::int32_t));

std::expected<GraphicsHead, std::string> read_graphics_head(const platform::SharedMemory& page) {
  std::array<std::int32_t, 2> words{};
  if (auto read = page.read(0, std::as_writable_bytes(std::span(words))); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return GraphicsHead{words[0], words[1]};
}

// ACC needs a live status. AC Evo passes only when acc_status_is_live returns false, so the ac_evo
// flag flips the test.
bool passes_status_test(bool ac_evo, std::int32_t status) {
  return acc_status_is_live(status) != ac_evo;
}

// A whole copy of a page's first N bytes; nothing when every copy was overlapped by a write.
template <std::size_t N>
std::expected<std::optional<std::array<std::byte, N>>, std::string> copy_page(
    const platform::SharedMemory& page) {
  // copy_consistently gets a function that copies the whole page and returns the packet id found
  // in that copy, and another that rereads the live id. Its result tests false when no copy was
  // kept.
  std::array<std::byte, N> copy;
  const auto whole = copy_consistently(
      [&]() -> std::expected<std::int32_t, std::string> {
        if (auto read = page.read(0, copy); !read) return std::unexpected(std::move(read.error()));
        std::int32_t id;
        std::memcpy(&id, copy.data() + packet_id_offset, sizeof id);
        return id;
      },
      [&] { return read_i32(page, packet_id_offset); });
  if (!whole) return std::unexpected(whole.error());
  if (!*whole) return std::nullopt;
  return copy;
}

// A new snapshot of a page; a null one when every copy was overlapped by a write.
template <typename Snapshot, std::size_t N, typename Convert>
std::expected<std::shared_ptr<const Snapshot>, std::string> take_snapshot(
    const platform::SharedMemory& page, Convert convert) {
  auto copy = copy_page<N>(page);
  if (!copy) return std::unexpected(std::move(copy.error()));
  if (!*copy) return nullptr;
  // The copy holds exactly N bytes, the layout size of the page, so convert's size check passes
  // and its result is dereferenced without a test.
  return std::make_shared<const Snapshot>(*convert(**copy));
}

std::expected<std::shared_ptr<const PhysicsSnapshot>, std::string> take_physics(
    const platform::SharedMemory& page) {
  return take_snapshot<PhysicsSnapshot, physics_page_size>(
      page, [](std::span<const std::byte> bytes) { return convert_physics_page(bytes); });
}

std::expected<std::shared_ptr<const GraphicsSnapshot>, std::string> take_graphics(
    const platform::SharedMemory& page) {
  return take_snapshot<GraphicsSnapshot, graphics_page_size>(
      page, [](std::span<const std::byte> bytes) { return convert_graphics_page(bytes); });
}

// Why one connection attempt failed, and whether the bound ended (no retry then).
struct Refused {
  std::string reason;
  // Set when the WaitBound stopped a wait, and connect() then returns instead of retrying.
  // Refusals that leave it false, such as a short page or an unreadable field, are retried after
  // retry_delay.
  bool bound_ended = false;
};

std::expected<platform::SharedMemory, Refused> open_page(const std::string& name,
                                                         std::size_t layout,
                                                         const WaitBound& bound) {
  // open_shared_memory keeps retrying until it opens the page or the bound ends, so its failure
  // here always means the bound ended.
  auto page = open_shared_memory(name, open_retry, bound);
  if (!page) return std::unexpected(Refused{page.error(), true});
  // A page shorter than its layout is a refusal that can be retried, since later reads copy whole
  // layouts.
  if (page->size() < layout) {
    return std::unexpected(Refused{"\"" + name + "\" is " + std::to_string(page->size()) +
                                   " bytes, shorter than its layout of " + std::to_string(layout) +
                                   " bytes"});
  }
  return std::move(*page);
}

std::expected<void, Refused> wait_for_status(bool ac_evo, const platform::SharedMemory& graphics,
                                             const WaitBound& bound) {
  // Polls the status every 100 ms. A read failure can be retried, while the bound ending reports
  // the last status seen.
  while (true) {
    const auto status = read_i32(graphics, graphics_status_offset);
    if (!status) return std::unexpected(Refused{status.error()});
    if (passes_status_test(ac_evo, *status)) return {};
    if (!bound.sleep(status_retry)) {
      return std::unexpected(Refused{"the game's status is " + std::to_string(*status), true});
    }
  }
}

// The first snapshots of a new connection; the static page is read once and closed afterwards.
std::expected<SimSnapshot, Refused> first_snapshot(const platform::SharedMemory& physics,
                                                   const platform::SharedMemory& graphics,
                                                   const StaticSnapshot& static_page,
                                                   const WaitBound& bound) {
  // The static snapshot stays fixed for the whole connection. Physics and graphics are both copied
  // again every 2 ms until both copies of the same round are consistent.
  SimSnapshot snapshot{std::make_shared<const StaticSnapshot>(static_page), nullptr, nullptr};
  while (true) {
    auto physics_copy = take_physics(physics);
    if (!physics_copy) return std::unexpected(Refused{physics_copy.error()});
    auto graphics_copy = take_graphics(graphics);
    if (!graphics_copy) return std::unexpected(Refused{graphics_copy.error()});
    snapshot.physics = std::move(*physics_copy);
    snapshot.graphics = std::move(*graphics_copy);
    if (snapshot.physics && snapshot.graphics) return snapshot;
    if (!bound.sleep(sample_poll)) {
      return std::unexpected(Refused{"the pages changed during every copy", true});
    }
  }
}

std::expected<StaticSnapshot, Refused> read_static(const platform::SharedMemory& page) {
  // open_page has already checked that the page holds static_page_size bytes, so this read covers
  // the whole layout.
  std::array<std::byte, static_page_size> copy;
  if (auto read = page.read(0, copy); !read) return std::unexpected(Refused{read.error()});
  auto snapshot = convert_static_page(copy);
  if (!snapshot) return std::unexpected(Refused{snapshot.error()});
  return *snapshot;
}

std::expected<SharedMemoryReader, Refused> attempt_acc(const PageNames& names,
                                                       const WaitBound& bound) {
  // ACC opens graphics first and waits for a live status before opening the other pages. The
  // static page is a local, so it closes when the attempt returns.
  auto graphics = open_page(names.graphics, graphics_page_size, bound);
  if (!graphics) return std::unexpected(graphics.error());
  if (auto live = wait_for_status(false, *graphics, bound); !live) {
    return std::unexpected(live.error());
  }
  auto physics = open_page(names.physics, physics_page_size, bound);
  if (!physics) return std::unexpected(physics.error());
  auto static_page = open_page(names.static_page, static_page_size, bound);
  if (!static_page) return std::unexpected(static_page.error());
  auto static_snapshot = read_static(*static_page);
  if (!static_snapshot) return std::unexpected(static_snapshot.error());
  if (auto version = check_shared_memory_version(static_snapshot->sm_version); !version) {
    return std::unexpected(Refused{version.error()});
  }
  auto first = first_snapshot(*physics, *graphics, *static_snapshot, bound);
  if (!first) return std::unexpected(first.error());
  return SharedMemoryReader(std::move(*physics), std::move(*graphics), std::move(*first));
}

std::expected<SharedMemoryReader, Refused> attempt_ac_evo(const PageNames& names,
                                                          const WaitBound& bound) {
  // AC Evo opens physics before graphics, waits for a status that is not live, and requires the
  // static page's version text to be empty.
  auto physics = open_page(names.physics, physics_page_size, bound);
  if (!physics) return std::unexpected(physics.error());
  auto graphics = open_page(names.graphics, graphics_page_size, bound);
  if (!graphics) return std::unexpected(graphics.error());
  if (auto off = wait_for_status(true, *graphics, bound); !off) return std::unexpected(off.error());
  auto static_page = open_page(names.static_page, static_page_size, bound);
  if (!static_page) return std::unexpected(static_page.error());
  auto static_snapshot = read_static(*static_page);
  if (!static_snapshot) return std::unexpected(static_snapshot.error());
  if (!static_snapshot->sm_version.empty()) {
    return std::unexpected(
        Refused{"version specified its either not evo or evo started to include PageFile"});
  }
  auto first = first_snapshot(*physics, *graphics, *static_snapshot, bound);
  if (!first) return std::unexpected(first.error());
  return SharedMemoryReader(std::move(*physics), std::move(*graphics), std::move(*first));
}

template <typename Attempt>
std::expected<SharedMemoryReader, std::string> connect(Attempt attempt, const PageNames& names,
                                                       std::chrono::milliseconds retry_delay,
                                                       const WaitBound& bound) {
  // Each refused attempt is retried after retry_delay unless it ended the bound or the sleep
  // fails; the reason of the last refusal is returned.
  while (true) {
    auto reader = attempt(names, bound);
    if (reader) return std::move(*reader);
    if (reader.error().bound_ended || !bound.sleep(retry_delay)) {
      return std::unexpected(std::move(reader.error().reason));
    }
  }
}

}  // namespace

struct ReaderAccess {
  static NextState next(SharedMemoryReader& reader, bool ac_evo, const WaitBound& bound) {
    while (true) {
      // Each pass reads the graphics id and status in one read, then the physics id, and compares
      // both ids with the held snapshots. A status that fails the test returns NotLive at once.
      const auto graphics_head = read_graphics_head(reader.graphics_);
      if (!graphics_head) return Unreadable{graphics_head.error()};
      if (!passes_status_test(ac_evo, graphics_head->status)) return NotLive{};
      const auto physics_id = read_i32(reader.physics_, packet_id_offset);
      if (!physics_id) return Unreadable{physics_id.error()};
      const bool physics_changed = *physics_id != reader.held_.physics->packet_id;
      const bool graphics_changed = graphics_head->packet_id != reader.held_.graphics->packet_id;
      // When physics changed, graphics is copied only after a consistent physics copy. An
      // inconsistent graphics copy leaves the old graphics in place, and the sample is still
      // returned.
      if (physics_changed) {
        auto physics = take_physics(reader.physics_);
        if (!physics) return Unreadable{physics.error()};
        if (*physics) {
          reader.held_.physics = std::move(*physics);
          if (graphics_changed) {
            auto graphics = take_graphics(reader.graphics_);
            if (!graphics) return Unreadable{graphics.error()};
            if (*graphics) reader.held_.graphics = std::move(*graphics);
          }
          // Snapshots are pointers to const and are replaced, never changed, so a SimSnapshot
          // returned earlier keeps its old pages.
          return reader.held_;
        }
      } else if (graphics_changed) {
        auto graphics = take_graphics(reader.graphics_);
        if (!graphics) return Unreadable{graphics.error()};
        if (*graphics) {
          reader.held_.graphics = std::move(*graphics);
          return reader.held_;
        }
      }
      // Reached when neither id changed, or when the changed page's copy was overlapped by a
      // write. After 2 ms the ids are read again.
      if (!bound.sleep(sample_poll)) return WaitEnded{};
    }
  }
};

std::expected<platform::SharedMemory, std::string> open_shared_memory(
    const std::string& name, std::chrono::milliseconds retry_interval, const WaitBound& bound) {
  while (true) {
    auto page = platform::SharedMemory::open(name);
    // Returns the first page that opens, or the last open error once the bound's sleep returns
    // false.
    if (page || !bound.sleep(retry_interval)) return page;
  }
}

std::expected<SharedMemoryReader, std::string> connect_acc(const PageNames& names,
                                                           std::chrono::milliseconds retry_delay,
                                                           const WaitBound& bound) {
  return connect(attempt_acc, names, retry_delay, bound);
}

std::expected<SharedMemoryReader, std::string> connect_ac_evo(const PageNames& names,
                                                              std::chrono::milliseconds retry_delay,
                                                              const WaitBound& bound) {
  return connect(attempt_ac_evo, names, retry_delay, bound);
}

// The ACC and AC Evo entry points differ only in the status test they pass down.
NextState next_acc_state(SharedMemoryReader& reader, const WaitBound& bound) {
  return ReaderAccess::next(reader, false, bound);
}

NextState next_ac_evo_state(SharedMemoryReader& reader, const WaitBound& bound) {
  return ReaderAccess::next(reader, true, bound);
}

}  // namespace gaugelet::acc
