#pragma once

// The ACC and AC Evo readers: open and check the game's pages, then hand out the next fresh
// snapshot. Both read the same pages; they differ in the order the pages are opened, in the test
// on the graphics page's status (reversed for AC Evo) and in the version text demanded (ACC: from
// 1.8 up; AC Evo: none).

#include <chrono>
#include <expected>
#include <string>
#include <variant>

#include "gaugelet/acc_pages.hpp"
#include "gaugelet/acc_wait.hpp"
#include "platform/shared_memory.hpp"

namespace gaugelet::acc {

struct PageNames {
  std::string physics = "Local\\acpmf_physics";
  std::string graphics = "Local\\acpmf_graphics";
  std::string static_page = "Local\\acpmf_static";
};

// One connection: the physics and graphics pages stay open while it lives, with the latest
// snapshot of each page and the static snapshot taken when it connected.
class SharedMemoryReader {
 public:
  SharedMemoryReader(platform::SharedMemory physics, platform::SharedMemory graphics,
                     SimSnapshot first)
      : physics_(std::move(physics)), graphics_(std::move(graphics)), held_(std::move(first)) {}

  // The snapshots held now.
  const SimSnapshot& snapshot() const { return held_; }

 private:
  friend struct ReaderAccess;
  platform::SharedMemory physics_;
  platform::SharedMemory graphics_;
  SimSnapshot held_;
};

// Opens a page, trying again every `retry_interval` until it exists or `bound` ends; the error
// is the last failure's text. Pages are opened read-only and read by copying.
std::expected<platform::SharedMemory, std::string> open_shared_memory(
    const std::string& name, std::chrono::milliseconds retry_interval, const WaitBound& bound);

// Connect to the game, trying again `retry_delay` after each refusal, until `bound` ends. The
// error tells why the last attempt failed. Everything an abandoned attempt opened is closed.
std::expected<SharedMemoryReader, std::string> connect_acc(const PageNames& names,
                                                           std::chrono::milliseconds retry_delay,
                                                           const WaitBound& bound);
std::expected<SharedMemoryReader, std::string> connect_ac_evo(const PageNames& names,
                                                              std::chrono::milliseconds retry_delay,
                                                              const WaitBound& bound);

// The game's status failed the reader's test: it is not publishing a drive now.
struct NotLive {};
// The bound ended before a new sample came.
struct WaitEnded {};
// A page can no longer be read: the game shrank it. The connection is of no further use.
struct Unreadable {
  std::string reason;
};
using NextState = std::variant<SimSnapshot, NotLive, WaitEnded, Unreadable>;

// Waits for a page's packet_id to change, polling every 2 ms, and returns the snapshots then
// held: a changed page is copied anew, an unchanged one keeps its earlier snapshot.
NextState next_acc_state(SharedMemoryReader& reader, const WaitBound& bound);
NextState next_ac_evo_state(SharedMemoryReader& reader, const WaitBound& bound);

}  // namespace gaugelet::acc
