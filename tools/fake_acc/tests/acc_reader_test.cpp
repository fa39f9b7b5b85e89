#include "gaugelet/acc_reader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "acc_game_pages.hpp"
#include "test_names.hpp"

namespace fake_acc {
namespace {

namespace acc = gaugelet::acc;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

acc::WaitBound within(Clock::duration duration, std::stop_token stop = {}) {
  return acc::WaitBound(Clock::now() + duration, std::move(stop));
}

// How many mappings and open descriptors of this process show the page (the test's own writer
// holds one mapping).
int holds_of(const std::string& windows_name) {
  std::ifstream maps("/proc/self/maps");
  const std::string object = "/" + windows_name.substr(6);
  int count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.ends_with(object)) ++count;
  }
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::filesystem::read_symlink(fd.path(), error).string().ends_with(object)) ++count;
  }
  return count;
}

// The page file as the system shows it, to shrink it as a misbehaving writer could.
std::filesystem::path page_file(const std::string& windows_name) {
  return "/dev/shm/" + windows_name.substr(6);
}

struct Game {
  explicit Game(std::u16string_view version = u"1.9", std::int32_t status = 2, PageSizes sizes = {})
      : names(prefixed_page_names(testing::unique_prefix())), pages(names, sizes) {
    pages.write_static(version);
    physics.packet_id = 1;
    physics.rpm = 5000;
    pages.write_physics(physics);
    graphics = {.packet_id = 1, .status = status, .completed_laps = 3, .car_index = 58};
    pages.write_graphics(graphics);
  }
  acc::PageNames names;
  GamePages pages;
  acc::PhysicsSnapshot physics;
  acc::GraphicsSnapshot graphics;
};

TEST(AccReader, ConnectsAndReplacesOnlyThePagesWhosePacketIdChanged) {
  Game game;
  auto reader = acc::connect_acc(game.names, 1s, within(1s));
  ASSERT_TRUE(reader.has_value()) << reader.error();
  const acc::SimSnapshot first = reader->snapshot();
  EXPECT_EQ(first.static_page->sm_version, "1.9");
  EXPECT_EQ(first.physics->rpm, 5000);
  EXPECT_EQ(first.graphics->car_index, 58);

  EXPECT_TRUE(std::holds_alternative<acc::WaitEnded>(acc::next_acc_state(*reader, within(20ms))));

  game.physics.packet_id = 2;
  game.physics.rpm = 6000;
  game.pages.write_physics(game.physics);
  auto next = acc::next_acc_state(*reader, within(1s));
  ASSERT_TRUE(std::holds_alternative<acc::SimSnapshot>(next));
  const auto physics_only = std::get<acc::SimSnapshot>(next);
  EXPECT_EQ(physics_only.physics->rpm, 6000);
  EXPECT_EQ(physics_only.graphics, first.graphics);
  EXPECT_EQ(physics_only.static_page, first.static_page);

  game.graphics.packet_id = 2;
  game.graphics.completed_laps = 4;
  game.pages.write_graphics(game.graphics);
  next = acc::next_acc_state(*reader, within(1s));
  ASSERT_TRUE(std::holds_alternative<acc::SimSnapshot>(next));
  const auto graphics_only = std::get<acc::SimSnapshot>(next);
  EXPECT_EQ(graphics_only.graphics->completed_laps, 4);
  EXPECT_EQ(graphics_only.physics, physics_only.physics);
  // A snapshot handed out earlier stays as it was.
  EXPECT_EQ(first.physics->rpm, 5000);

  game.pages.write_status(0);
  EXPECT_TRUE(std::holds_alternative<acc::NotLive>(acc::next_acc_state(*reader, within(1s))));
  EXPECT_TRUE(
      std::holds_alternative<acc::WaitEnded>(acc::next_ac_evo_state(*reader, within(20ms))));
}

// Whoever writes a page may shrink it: the reader's next read past the new end tells the page is
// unreadable, where a read through a mapping would have ended the process with SIGBUS. The test's
// own writer maps the pages: it writes to a cut page only within its first memory page, which the
// cut keeps.
TEST(AccReader, AShrunkPageIsUnreadableNotACrash) {
  struct Case {
    const char* what;
    std::string acc::PageNames::*page;
    std::size_t size;
    bool new_sample;  // the cut page is read whole only when its packet_id changes
  };
  const Case cases[] = {
      {"graphics emptied", &acc::PageNames::graphics, 0, false},
      {"physics emptied", &acc::PageNames::physics, 0, false},
      {"physics cut", &acc::PageNames::physics, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game;
    auto reader = acc::connect_acc(game.names, 1s, within(1s));
    ASSERT_TRUE(reader.has_value()) << reader.error();
    const std::string& name = game.names.*c.page;
    const auto whole = std::filesystem::file_size(page_file(name));

    std::filesystem::resize_file(page_file(name), c.size);
    if (c.new_sample) {
      ++game.physics.packet_id;
      game.pages.write_physics(game.physics);
    }
    const auto next = acc::next_acc_state(*reader, within(1s));
    ASSERT_TRUE(std::holds_alternative<acc::Unreadable>(next));
    EXPECT_NE(std::get<acc::Unreadable>(next).reason.find(name), std::string::npos)
        << std::get<acc::Unreadable>(next).reason;

    // A new connection is refused while the page is short, and made once it is whole again.
    EXPECT_FALSE(acc::connect_acc(game.names, 1s, within(100ms)).has_value());
    std::filesystem::resize_file(page_file(name), whole);
    game.pages.write_status(2);
    game.pages.write_physics(game.physics);
    game.pages.write_graphics(game.graphics);
    EXPECT_TRUE(acc::connect_acc(game.names, 1s, within(1s)).has_value());
  }
}

TEST(AccReader, StatusAndVersionDecideWhichReaderConnects) {
  const std::u16string lone_surrogate(1, char16_t{0xD800});
  struct Case {
    const char* what;
    std::u16string version;
    std::int32_t status;
    bool acc_connects;
    bool ac_evo_connects;
    std::string refusal;  // start of the ACC reader's error ("" when it connects)
  };
  const Case cases[] = {
      {"ACC live", u"1.9", 2, true, false, ""},
      {"ACC replay", u"1.8", 1, true, false, ""},
      {"ACC paused", u"1.65535", 3, true, false, ""},
      {"ACC off", u"1.9", 0, false, false, "the game's status is 0"},
      {"status 4", u"1.9", 4, false, false, "the game's status is 4"},
      {"old ACC", u"1.7", 2, false, false, "Expected shared memory major version"},
      {"AC Evo", u"", 0, false, true, "the game's status is 0"},
      {"AC Evo, status 4", u"", 4, false, true, "the game's status is 4"},
      {"AC Evo in a live status", u"", 2, false, false, "Invalid shared memory version string"},
      {"unreadable version", lone_surrogate, 0, false, true, "the game's status is 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game(c.version, c.status);
    auto acc_reader = acc::connect_acc(game.names, 1s, within(300ms));
    EXPECT_EQ(acc_reader.has_value(), c.acc_connects);
    if (!acc_reader) {
      EXPECT_TRUE(acc_reader.error().starts_with(c.refusal)) << acc_reader.error();
    }
    auto evo_reader = acc::connect_ac_evo(game.names, 1s, within(300ms));
    EXPECT_EQ(evo_reader.has_value(), c.ac_evo_connects);
  }
}

TEST(AccReader, PagesShorterThanTheirLayoutAreRefusedWithoutReadingThem) {
  struct Case {
    PageSizes sizes;
    std::string_view refusal;
  };
  const Case cases[] = {
      {{.physics = 700}, "shorter than its layout of 800 bytes"},
      {{.graphics = 8}, "shorter than its layout of 1588 bytes"},
      {{.static_page = 30}, "shorter than its layout of 820 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    Game game(u"1.9", 2, c.sizes);
    auto reader = acc::connect_acc(game.names, 1s, within(300ms));
    ASSERT_FALSE(reader.has_value());
    EXPECT_NE(reader.error().find(c.refusal), std::string::npos) << reader.error();
  }
}

TEST(AccReader, AnAbandonedConnectLeavesNothingOpen) {
  Game waiting(u"1.9", 0);  // ACC waits at the status step until the bound ends
  ASSERT_EQ(holds_of(waiting.names.graphics), 1);
  auto reader = acc::connect_acc(waiting.names, 1s, within(250ms));
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(holds_of(waiting.names.graphics), 1);

  Game evo_waiting(u"", 2);  // AC Evo has mapped physics and graphics when it waits
  reader = acc::connect_ac_evo(evo_waiting.names, 1s, within(250ms));
  ASSERT_FALSE(reader.has_value());
  EXPECT_EQ(holds_of(evo_waiting.names.physics), 1);
  EXPECT_EQ(holds_of(evo_waiting.names.graphics), 1);

  const auto missing = prefixed_page_names(testing::unique_prefix());
  reader = acc::connect_acc(missing, 1s, within(300ms));
  ASSERT_FALSE(reader.has_value());
  EXPECT_TRUE(reader.error().starts_with("cannot open shared memory")) << reader.error();
}

TEST(AccReader, AStopRequestEndsAConnectAtOnce) {
  const auto missing = prefixed_page_names(testing::unique_prefix());
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(50ms);
    stop.request_stop();
  });
  const auto start = Clock::now();
  auto reader = acc::connect_acc(missing, 1s, within(30s, stop.get_token()));
  EXPECT_FALSE(reader.has_value());
  EXPECT_LT(Clock::now() - start, 1s);
}

}  // namespace
}  // namespace fake_acc
