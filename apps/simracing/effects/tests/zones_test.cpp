/*
 * Checks the seat-zone table row by row: enum order and value, camel-case and debug names, parsing
 * back, backrest grouping and each seat kind's channel. Other tests check three things about the
 * zones. Every mapped channel lies below its kind's channel count. Parsing accepts only the exact
 * camel-case name, and its error escapes control bytes and cuts long text. Each seat kind has its
 * display name and channel count.
 */
#include "effects/zones.hpp"

#include <gtest/gtest.h>

#include <string>

namespace effects {
namespace {

// One zone's expected properties; eight, four and headphones are its channel on each seat kind.
// For example, on the four-channel seat both front zones share channel 3, while the middle zones
// split into 0 on the left and 1 on the right.
struct ZoneRow {
  SeatZone zone;
  std::string_view name;
  std::string_view debug;
  bool backrest;
  std::uint16_t eight, four, headphones;
};

// The zone table: names, gain group and the channel of each seat kind.
constexpr ZoneRow zone_rows[] = {
    {SeatZone::SeatFrontLeft, "seatFrontLeft", "SeatFrontLeft", false, 0, 3, 0},
    {SeatZone::SeatFrontRight, "seatFrontRight", "SeatFrontRight", false, 1, 3, 0},
    {SeatZone::BackrestBottomLeft, "backrestBottomLeft", "BackrestBottomLeft", true, 2, 2, 1},
    {SeatZone::BackrestBottomRight, "backrestBottomRight", "BackrestBottomRight", true, 3, 2, 1},
    {SeatZone::BackrestMiddleLeft, "backrestMiddleLeft", "BackrestMiddleLeft", true, 6, 0, 1},
    {SeatZone::BackrestMiddleRight, "backrestMiddleRight", "BackrestMiddleRight", true, 7, 1, 1},
    {SeatZone::SeatMiddleLeft, "seatMiddleLeft", "SeatMiddleLeft", false, 4, 0, 0},
    {SeatZone::SeatMiddleRight, "seatMiddleRight", "SeatMiddleRight", false, 5, 1, 0},
};

TEST(SeatZone, TableOfNamesGroupsAndChannels) {
  for (std::size_t i = 0; i < std::size(zone_rows); ++i) {
    const ZoneRow& row = zone_rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(all_seat_zones[i], row.zone);
    // Rows follow the enum's order, so row i must be both all_seat_zones[i] and the zone whose
    // underlying value is i.
    EXPECT_EQ(static_cast<std::size_t>(row.zone), i);
    EXPECT_EQ(zone_name(row.zone), row.name);
    EXPECT_EQ(debug_name(row.zone), row.debug);
    EXPECT_EQ(parse_seat_zone(row.name), row.zone);
    EXPECT_EQ(is_backrest(row.zone), row.backrest);
    EXPECT_EQ(zone_channel(SeatKind::EightChannelSeat, row.zone), row.eight);
    EXPECT_EQ(zone_channel(SeatKind::FourChannelSeat, row.zone), row.four);
    EXPECT_EQ(zone_channel(SeatKind::HeadPhones, row.zone), row.headphones);
  }
}

TEST(SeatZone, EveryMappedChannelExistsOnItsSeat) {
  for (const SeatKind kind :
       {SeatKind::EightChannelSeat, SeatKind::FourChannelSeat, SeatKind::HeadPhones}) {
    for (const SeatZone zone : all_seat_zones) {
      // Headphones have two channels, so every zone there must map to 0 or 1; the table gives 0
      // for seat zones and 1 for backrest zones.
      EXPECT_LT(zone_channel(kind, zone), channel_count(kind)) << display_name(kind);
    }
  }
}

TEST(SeatZone, ParseRefusesEverythingButTheExactName) {
  // The debug-style name, all lower case, a leading space, a trailing space and empty text must
  // all fail, and each is quoted unchanged in the error.
  for (const std::string text :
       {"SeatFrontLeft", "seatfrontleft", " seatFrontLeft", "seatFrontLeft ", ""}) {
    SCOPED_TRACE(text);
    const auto parsed = parse_seat_zone(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), "Invalid Zone Name " + text);
  }
}

TEST(SeatZone, ParseTakesTheWholeTextAndQuotesItEscapedAndCut) {
  struct Row {
    std::string text;
    std::string error;
  };
  for (const Row& row : {
           // The explicit length 15 keeps the NUL and the trailing x, so the name must not be cut
           // at the NUL; the error shows the byte as \0. A newline is shown as \n, so the quoted
           // text cannot start a line of its own. The 100000-byte text is cut to its first 200
           // bytes, followed by its length.
           Row{std::string("seatFrontLeft\0x", 15), R"(Invalid Zone Name seatFrontLeft\0x)"},
           Row{"seatFrontLeft\n[forged]", R"(Invalid Zone Name seatFrontLeft\n[forged])"},
           Row{std::string(100000, 'z'),
               "Invalid Zone Name " + std::string(200, 'z') + "... (100000 bytes)"},
       }) {
    const auto parsed = parse_seat_zone(row.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), row.error);
  }
}

TEST(Seat, KindsHaveDisplayNamesAndChannelCounts) {
  struct Row {
    SeatKind kind;
    std::string_view display;
    std::uint16_t channels;
  };
  for (const Row& row : {Row{SeatKind::EightChannelSeat, "Tarvel 8 Channel Seat", 8},
                         Row{SeatKind::FourChannelSeat, "Tarvel 4 Channel Seat", 4},
                         Row{SeatKind::HeadPhones, "HeadPhones", 2}}) {
    EXPECT_EQ(display_name(row.kind), row.display);
    EXPECT_EQ(channel_count(row.kind), row.channels);
    // A seat's display name depends only on its kind, not on the name stored with it.
    EXPECT_EQ(display_name(Seat{row.kind, "Brannoc Seat 8ch"}), row.display);
  }
}

}  // namespace
}  // namespace effects
