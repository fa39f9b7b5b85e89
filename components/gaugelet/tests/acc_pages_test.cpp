/*
 * Tests the conversion of raw shared-memory pages into snapshots, the UTF-16 field and
 * version-string parsers, and the retry rule of copy_consistently. A local Page builder fills a
 * zeroed byte buffer of a page's exact size by writing values at chosen offsets, so each test
 * states which offset must land in which snapshot field. Pages one byte short of their layout must
 * be refused with an error text. Version strings are checked against the accepted range and strict
 * digit rules, and a copy that a concurrent write overlaps is retaken at most once.
 */
#include "gaugelet/acc_pages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gaugelet/acc_copy.hpp"

namespace gaugelet::acc {
namespace {

// Byte buffer of a fixed size that is zero-filled on construction, so any offset a test leaves
// unwritten reads as zero; each writer returns *this so writes chain.
class Page {
 public:
  explicit Page(std::size_t size) : bytes_(size) {}
  template <typename T>
  Page& at(std::size_t offset, T value) {
    // Copies the value's object bytes in host order; offset plus sizeof value must lie within the
    // buffer, since the write is not bounds-checked here.
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
    return *this;
  }
  Page& text(std::size_t offset, std::u16string_view units) {
    // Writes the UTF-16 units without a terminator; the zero fill past them is what ends the
    // field.
    std::memcpy(bytes_.data() + offset, units.data(), units.size() * sizeof(char16_t));
    return *this;
  }
  std::span<const std::byte> bytes() const { return bytes_; }

 private:
  std::vector<std::byte> bytes_;
};

TEST(AccPages, PhysicsFieldsComeFromTheirOffsetsAndWheelsAreRegrouped) {
  Page page(physics_page_size);
  // Packet id at 0, gas at 4, brake at 8, gear at 16 and rpm at 20, with offset 12 left zero;
  // every float is distinct so a field read from the wrong offset shows up as a mismatch.
  page.at<std::int32_t>(0, 77)
      .at(4, 0.75f)
      .at(8, 0.25f)
      .at<std::int32_t>(16, 3)
      .at<std::int32_t>(20, 6500)
      .at(24, -0.5f)
      .at(28, 187.5f)
      .at(32, 1.f)
      .at(36, 2.f)
      .at(40, 3.f)
      .at(44, 0.4f)
      .at(48, -1.2f)
      .at(52, 0.98f)
      .at(208, -170.f)
      .at(252, 0.01f)
      .at(364, 0.3f);
  // Each per-wheel array is four floats 4 bytes apart: wheel k's slip is at 56+4k, suspension
  // travel at 184+4k and slip angle at 656+4k, so wheel 2 holds 12, 22 and 32.
  for (int k = 0; k < 4; ++k) {
    page.at(56 + 4 * k, 10.f + k).at(184 + 4 * k, 20.f + k).at(656 + 4 * k, 30.f + k);
  }
  // The result holds either a snapshot or an error text, which the assert prints when conversion
  // fails.
  auto snapshot = convert_physics_page(page.bytes());
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
  EXPECT_EQ(snapshot->packet_id, 77);
  EXPECT_EQ(snapshot->gas, 0.75f);
  EXPECT_EQ(snapshot->brake, 0.25f);
  EXPECT_EQ(snapshot->gear, 3);
  EXPECT_EQ(snapshot->rpm, 6500);
  EXPECT_EQ(snapshot->steer_angle, -0.5f);
  EXPECT_EQ(snapshot->speed_kmh, 187.5f);
  // The three consecutive floats at 32, 36 and 40 form the velocity array.
  EXPECT_EQ(snapshot->velocity, (std::array<float, 3>{1.f, 2.f, 3.f}));
  EXPECT_EQ(snapshot->acc_g, (std::array<float, 3>{0.4f, -1.2f, 0.98f}));
  EXPECT_EQ(snapshot->heading, -170.f);
  EXPECT_EQ(snapshot->abs, 0.01f);
  EXPECT_EQ(snapshot->clutch, 0.3f);
  // The three parallel arrays must come back regrouped into one record per wheel; SCOPED_TRACE
  // names the wheel in any failure.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(snapshot->wheels[k].slip, 10.f + k);
    EXPECT_EQ(snapshot->wheels[k].suspension_travel, 20.f + k);
    EXPECT_EQ(snapshot->wheels[k].slip_angle, 30.f + k);
  }
}

TEST(AccPages, GraphicsAndStaticFieldsComeFromTheirOffsets) {
  Page graphics(graphics_page_size);
  // Packet id at 0, status at 4, completed laps at 132 and car index at 1216, each a 32-bit
  // integer.
  graphics.at<std::int32_t>(0, 9).at<std::int32_t>(4, 2).at<std::int32_t>(132, 14).at<std::int32_t>(
      1216, 58);
  auto g = convert_graphics_page(graphics.bytes());
  ASSERT_TRUE(g.has_value()) << g.error();
  EXPECT_EQ(g->packet_id, 9);
  EXPECT_EQ(g->status, 2);
  EXPECT_EQ(g->completed_laps, 14);
  EXPECT_EQ(g->car_index, 58);

  Page static_page(static_page_size);
  // The UTF-16 version string at the start of the static page is expected back as a narrow string.
  static_page.text(0, u"1.9");
  auto s = convert_static_page(static_page.bytes());
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->sm_version, "1.9");
}

TEST(AccPages, PagesShorterThanTheirLayoutAreRefused) {
  // 799 bytes against an 800-byte layout, and the error text names both sizes; a single byte short
  // is enough to refuse, and an empty span is refused too.
  const std::vector<std::byte> short_page(physics_page_size - 1);
  auto physics = convert_physics_page(short_page);
  ASSERT_FALSE(physics.has_value());
  EXPECT_EQ(physics.error(), "physics page is 799 bytes, shorter than its layout of 800 bytes");
  EXPECT_FALSE(convert_graphics_page(std::vector<std::byte>(graphics_page_size - 1)).has_value());
  EXPECT_FALSE(convert_static_page(std::vector<std::byte>(static_page_size - 1)).has_value());
  EXPECT_FALSE(convert_static_page({}).has_value());
}

TEST(AccPages, Utf16FieldsEndAtZeroOrTheMaximumAndRefuseLoneSurrogates) {
  struct Case {
    std::u16string units;
    std::string text;
  };
  // An embedded zero ends the field, a 19-digit string is cut to 15 digits, BMP and surrogate-pair
  // characters come back as UTF-8, a lone high or low surrogate anywhere empties the whole result,
  // and no units give an empty string.
  const Case cases[] = {
      {u"1.9", "1.9"},
      {std::u16string(u"1.8\0garbage", 11), "1.8"},
      {u"123456789012345", "123456789012345"},
      {u"1234567890123456789", "123456789012345"},
      {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {std::u16string(1, char16_t{0xD800}) + u"1.9", ""},
      {u"1.9" + std::u16string(1, char16_t{0xDC00}), ""},
      {u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The trace names the expected text, so a failing case can be told apart even where several
    // expect an empty string.
    EXPECT_EQ(utf16_field_to_string(c.units, sm_version_units), c.text);
  }
  // A surrogate pair cut by the maximum is a lone surrogate.
  const std::u16string pair_at_end = u"12345678901234\U0001F600";
  // Fourteen digits plus a two-unit pair make 16 units; stopping after 15 leaves the high
  // surrogate alone, so the whole field is refused.
  EXPECT_EQ(utf16_field_to_string(pair_at_end, sm_version_units), "");
}

TEST(AccPages, SharedMemoryVersionRangeAndParsing) {
  struct Case {
    std::string_view text;
    std::optional<SharedMemoryVersion> version;
    std::string_view error_start;
  };
  // Major must be 1 with minor 8 to 65535; a numeric third part is ignored, as in 1.8.3, and a
  // plus sign is accepted on each part, while a minus sign, an empty part, a trailing space, a
  // non-numeric part or a minor past 65535 makes the string invalid rather than out of range.
  const Case cases[] = {
      {"1.8", SharedMemoryVersion{1, 8}, ""},
      {"1.65535", SharedMemoryVersion{1, 65535}, ""},
      {"1.8.3", SharedMemoryVersion{1, 8}, ""},
      {"+1.+9", SharedMemoryVersion{1, 9}, ""},
      {"1.7", std::nullopt, "Expected shared memory major version in 1.8 - 1.65535 range, got 1.7"},
      {"0.9", std::nullopt, "Expected shared memory major version in 1.8 - 1.65535 range, got 0.9"},
      {"2.0", std::nullopt, "Expected shared memory major version in 1.8 - 1.65535 range, got 2.0"},
      {"1", std::nullopt, "Shared memory version is missing minor version in: 1"},
      {"", std::nullopt, "Invalid shared memory version string: "},
      {"1.x", std::nullopt, "Invalid shared memory version string: 1.x"},
      {"1.65536", std::nullopt, "Invalid shared memory version string: 1.65536"},
      {"1.8.x", std::nullopt, "Invalid shared memory version string: 1.8.x"},
      {"1..8", std::nullopt, "Invalid shared memory version string: 1..8"},
      {"-1.8", std::nullopt, "Invalid shared memory version string: -1.8"},
      {"1.8 ", std::nullopt, "Invalid shared memory version string: 1.8 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Errors are compared only by their start, so any text after that start does not fail a case.
    auto version = check_shared_memory_version(c.text);
    if (c.version) {
      ASSERT_TRUE(version.has_value()) << version.error();
      EXPECT_EQ(*version, *c.version);
    } else {
      ASSERT_FALSE(version.has_value());
      EXPECT_TRUE(version.error().starts_with(c.error_start)) << version.error();
    }
  }
}

// A copy that a concurrent write overlapped is taken again once; a second overlapped copy is
// given up rather than handed out.
TEST(AccPages, CopiesOverlappedByAWriteAreRetakenOnceThenGivenUp) {
  // copied_ids[i] is what the i-th copy read and page_ids[i] what the page held right after it;
  // both lambdas index through the shared copies counter.
  struct Case {
    std::vector<std::int32_t> copied_ids;  // packet_id found in each copy
    std::vector<std::int32_t> page_ids;    // packet_id on the page right after each copy
    bool kept;
    int copies;
  };
  // Equal ids keep the first copy; 5 then 6 triggers one retake, kept when the page still shows 6;
  // if the page has moved on to 7 the result is false after two copies, and no third is taken.
  const Case cases[] = {
      {{5}, {5}, true, 1},
      {{5, 6}, {6, 6}, true, 2},
      {{5, 6}, {6, 7}, false, 2},
  };
  for (const Case& c : cases) {
    int copies = 0;
    // The first lambda takes a copy and bumps copies; the second looks up the page id for that
    // same copy through copies - 1, so it is only valid after a copy.
    const auto kept = copy_consistently([&] { return c.copied_ids[copies++]; },
                                        [&] { return c.page_ids[copies - 1]; });
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(copies, c.copies);
  }
}

}  // namespace
}  // namespace gaugelet::acc
