#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "gaugelet/acc_pages.hpp"
#include "gaugelet/acc_reader.hpp"

namespace fake_acc {

// A POSIX shared-memory object ("Local\NAME" → "/NAME") created for writing; unlinked when this
// goes away, so readers find it exactly while the fake game runs.
class OwnedPage {
 public:
  OwnedPage(const std::string& windows_name, std::size_t size);
  ~OwnedPage();
  OwnedPage(const OwnedPage&) = delete;
  OwnedPage& operator=(const OwnedPage&) = delete;

  std::span<std::byte> bytes() { return {data_, size_}; }

 private:
  std::string object_;
  std::size_t size_;
  std::byte* data_ = nullptr;
};

// Sizes of the three pages; the layout sizes unless a test wants a page cut short.
struct PageSizes {
  std::size_t physics = gaugelet::acc::physics_page_size;
  std::size_t graphics = gaugelet::acc::graphics_page_size;
  std::size_t static_page = gaugelet::acc::static_page_size;
};

// The game's side of the three pages. A page's fields are written first and its packet_id last,
// as the game publishes a new sample.
class GamePages {
 public:
  explicit GamePages(const gaugelet::acc::PageNames& names, PageSizes sizes = {});

  void write_static(std::u16string_view sm_version);
  // Writes the fields of `physics` with its packet_id.
  void write_physics(const gaugelet::acc::PhysicsSnapshot& physics);
  void write_graphics(const gaugelet::acc::GraphicsSnapshot& graphics);
  // Changes only the status, as the game does when it leaves or enters a drive.
  void write_status(std::int32_t status);

 private:
  OwnedPage physics_;
  OwnedPage graphics_;
  OwnedPage static_;
};

// The page names used by one test process or one fake game: "Local\<prefix>acpmf_physics", ...
gaugelet::acc::PageNames prefixed_page_names(std::string_view prefix);

}  // namespace fake_acc
