/*
 * Creates the three shared-memory pages under POSIX names and writes game samples into them at
 * fixed byte offsets. OwnedPage owns one mapping from construction to destruction. Each write
 * method in GamePages copies its fields with a bounds check, then stores the page's packet_id at
 * offset 0 with release ordering, so a reader that loads the id with acquire ordering sees the
 * fields written before it.
 */
#include "acc_game_pages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fake_acc {

namespace acc = gaugelet::acc;

namespace {

// For example, "Local\Foo" becomes "/Foo". A name without the prefix only gains the slash.
std::string posix_name(const std::string& windows_name) {
  std::string_view base = windows_name;
  if (base.starts_with("Local\\")) base.remove_prefix(6);
  return "/" + std::string(base);
}

template <typename T>
void put(std::span<std::byte> page, std::size_t offset, T value) {
  if (offset + sizeof value <= page.size()) std::memcpy(page.data() + offset, &value, sizeof value);
}

void publish_packet_id(std::span<std::byte> page, std::int32_t packet_id) {
  if (page.size() < sizeof packet_id) return;
  // The packet id sits at offset 0. A page shorter than 4 bytes gets none.
  __atomic_store_n(reinterpret_cast<std::int32_t*>(page.data()), packet_id, __ATOMIC_RELEASE);
}

}  // namespace

OwnedPage::OwnedPage(const std::string& windows_name, std::size_t size)
    : object_(posix_name(windows_name)), size_(size) {
  // Removing a leftover object from an earlier run first means that O_EXCL fails only if another
  // creator gets in between.
  shm_unlink(object_.c_str());
  const int fd = shm_open(object_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + object_ + ": " + std::strerror(errno));
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    throw std::runtime_error("cannot size " + object_ + ": " + std::strerror(errno));
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  if (data == MAP_FAILED)
    throw std::runtime_error("cannot map " + object_ + ": " + std::strerror(errno));
  data_ = static_cast<std::byte*>(data);
}

OwnedPage::~OwnedPage() {
  munmap(data_, size_);
  // Once unlinked, the name disappears for new readers, while readers that already mapped the
  // object keep their mapping.
  shm_unlink(object_.c_str());
}

GamePages::GamePages(const acc::PageNames& names, PageSizes sizes)
    : physics_(names.physics, sizes.physics),
      graphics_(names.graphics, sizes.graphics),
      static_(names.static_page, sizes.static_page) {}

void GamePages::write_static(std::u16string_view sm_version) {
  auto page = static_.bytes();
  for (std::size_t i = 0; i < acc::sm_version_units; ++i) {
    // Writes exactly sm_version_units UTF-16 units from offset 0. A shorter version is padded with
    // zeros and a longer one is cut off.
    put<char16_t>(page, 2 * i, i < sm_version.size() ? sm_version[i] : u'\0');
  }
}

void GamePages::write_physics(const acc::PhysicsSnapshot& p) {
  auto page = physics_.bytes();
  put(page, 4, p.gas);
  put(page, 8, p.brake);
  put(page, 16, p.gear);
  put(page, 20, p.rpm);
  put(page, 24, p.steer_angle);
  put(page, 28, p.speed_kmh);
  for (std::size_t i = 0; i < 3; ++i) {
    put(page, 32 + 4 * i, p.velocity[i]);
    put(page, 44 + 4 * i, p.acc_g[i]);
  }
  for (std::size_t k = 0; k < 4; ++k) {
    put(page, 56 + 4 * k, p.wheels[k].slip);
    put(page, 184 + 4 * k, p.wheels[k].suspension_travel);
    put(page, 656 + 4 * k, p.wheels[k].slip_angle);
  }
  put(page, 208, p.heading);
  put(page, 252, p.abs);
  put(page, 364, p.clutch);
  // Stored after every field, so that a reader seeing the new id finds the fields already in
  // place.
  publish_packet_id(page, p.packet_id);
}

void GamePages::write_graphics(const acc::GraphicsSnapshot& g) {
  auto page = graphics_.bytes();
  put(page, 4, g.status);
  put(page, 132, g.completed_laps);
  put(page, 1216, g.car_index);
  publish_packet_id(page, g.packet_id);
}

void GamePages::write_status(std::int32_t status) {
  auto page = graphics_.bytes();
  if (page.size() >= 8) {
    // Writes the same offset as write_graphics uses for status, but atomically and without
    // touching the packet id.
    __atomic_store_n(reinterpret_cast<std::int32_t*>(page.data() + 4), status, __ATOMIC_RELEASE);
  }
}

// For example, the prefix "t1_" gives "Local\t1_acpmf_physics", and likewise for the other two
// pages.
acc::PageNames prefixed_page_names(std::string_view prefix) {
  const std::string p(prefix);
  return acc::PageNames{"Local\\" + p + "acpmf_physics", "Local\\" + p + "acpmf_graphics",
                        "Local\\" + p + "acpmf_static"};
}

}  // namespace fake_acc
