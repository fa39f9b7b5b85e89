/*
 * Tests decoding of the game's UDP messages. Text fields of 50 UTF-16 units are cut at the first
 * '%'. Requests encode to 12 bytes. Each datagram kind is recognised only by its exact size, with
 * fields at fixed offsets. Car records are compared by their bytes. Datagrams are built in zeroed
 * vectors, with put and put_text writing values at the offsets the decoder reads.
 */
#include "gaugelet/ac_udp_messages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace gaugelet::ac_udp {
namespace {

template <typename T>
void put(std::vector<std::byte>& bytes, std::size_t offset, T value) {
  // Copies the host's bytes as they are, so the expected values hold only on a little-endian
  // machine.
  std::memcpy(bytes.data() + offset, &value, sizeof(T));  // the test machine is little-endian
}

void put_text(std::vector<std::byte>& bytes, std::size_t offset, std::u16string_view text) {
  // Writes two bytes per UTF-16 unit and no terminator; the zeroed bytes after the text read as
  // NUL units.
  for (std::size_t i = 0; i < text.size(); ++i) put<char16_t>(bytes, offset + 2 * i, text[i]);
}

std::string decoded(std::u16string_view units) {
  std::vector<std::byte> field(100);
  // The field holds 50 units; what a case gives beyond them never reaches the decoder.
  put_text(field, 0, units.substr(0, field.size() / 2));
  // decode_text takes exactly 100 bytes, so the vector is wrapped in a fixed-extent span.
  return decode_text(std::span<const std::byte, 100>(field.data(), 100));
}

TEST(AcUdpText, DecodesUnitsUpToTheFirstPercent) {
  struct Case {
    std::u16string units;
    std::string expected;
  };
  const std::u16string fifty_a(50, u'a');
  // Decoding stops before the first '%'. A lone surrogate of either kind becomes one replacement
  // character. A high surrogate whose partner lies beyond the '%' counts as lone. Fifty 'a's
  // followed by '%' keep all 50, because the '%' is cut off as a 51st unit.
  const std::vector<Case> cases = {
      {u"ks_ferrari%%%%%%", "ks_ferrari"},
      {u"%anything", ""},
      {u"na\u00efve%", "na\xc3\xafve"},
      {u"\U0001F3CE%", "\xf0\x9f\x8f\x8e"},  // a surrogate pair
      {u"a\xd800"
       u"b%",
       "a\xef\xbf\xbd"
       "b"},                                   // lone high surrogate
      {u"\xdc00%", "\xef\xbf\xbd"},            // lone low surrogate
      {u"x\xd83c%\xdfce", "x\xef\xbf\xbd"},    // a pair split by the cut
      {fifty_a + u"%", std::string(50, 'a')},  // 50 units at most
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.units), c.expected);
}

TEST(AcUdpText, WithoutPercentKeepsAllFiftyUnitsIncludingNul) {
  // With no '%' in the 50 units, all of them come back, and the zero units after "Monza" appear as
  // '\0' characters.
  const std::string text = decoded(u"Monza");
  ASSERT_EQ(text.size(), 50u);
  EXPECT_EQ(text.substr(0, 5), "Monza");
  EXPECT_EQ(text[5], '\0');
  EXPECT_EQ(text[49], '\0');
}

TEST(AcUdpRequest, IsTwelveLittleEndianBytes) {
  const auto bytes = encode_request(Operation::Dismiss);
  // Three little-endian int32 fields: 0, then 1, then the operation, which is 3 for Dismiss.
  const std::vector<int> expected = {0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(std::to_integer<int>(bytes[i]), expected[i]) << i;
  EXPECT_EQ(std::to_integer<int>(encode_request(Operation::Subscribe)[8]), 1);
  EXPECT_EQ(std::to_integer<int>(encode_request(Operation::Handshake)[8]), 0);
}

TEST(AcUdpDatagram, HandshakeResponseFieldsAtTheirOffsets) {
  // 408 bytes: two 100-byte texts, int32 fields at 200 and 204, then two more texts at 208 and
  // 308.
  std::vector<std::byte> d(408);
  put_text(d, 0, u"ks_bmw_m3%");
  put_text(d, 100, u"Driver%");
  put<std::int32_t>(d, 200, 4);
  put<std::int32_t>(d, 204, 1);
  put_text(d, 208, u"monza%");
  put_text(d, 308, u"junior%");
  const auto message = decode_datagram(d);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<HandshakeResponse>(*message),
            (HandshakeResponse{"ks_bmw_m3", "Driver", 4, 1, "monza", "junior"}));
  EXPECT_EQ(debug_text(std::get<HandshakeResponse>(*message)),
            "HandshakeResponse { car_name: \"ks_bmw_m3\", driver_name: \"Driver\", identifier: 4, "
            "version: 1, track_name: \"monza\", track_config: \"junior\" }");
}

TEST(AcUdpDatagram, LapFieldsAtTheirOffsets) {
  // 212 bytes: two int32 fields, texts at 8 and 108, and an int32 lap time at 208.
  std::vector<std::byte> d(212);
  put<std::int32_t>(d, 0, 7);
  put<std::int32_t>(d, 4, 12);
  put_text(d, 8, u"Driver%");
  put_text(d, 108, u"car%");
  put<std::int32_t>(d, 208, 95123);
  const auto message = decode_datagram(d);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(std::get<RtLap>(*message), (RtLap{7, 12, "Driver", "car", 95123}));
}

TEST(AcUdpDatagram, CarInfoFieldsAtTheirOffsets) {
  // 328 bytes, the only size that decodes as car info; the size field at 4 is set to match.
  std::vector<std::byte> d(328);
  put<std::uint8_t>(d, 0, 'a');
  put<std::int32_t>(d, 4, 328);
  put<float>(d, 8, 123.5f);
  put<std::uint8_t>(d, 21, 1);
  put<std::uint8_t>(d, 25, 1);
  put<float>(d, 28, 0.25f);
  put<float>(d, 32, -1.5f);
  put<float>(d, 36, 0.75f);
  put<std::int32_t>(d, 52, 3);
  put<float>(d, 56, 0.9f);
  put<float>(d, 60, 0.1f);
  put<float>(d, 64, 0.2f);
  put<float>(d, 68, 7000.9f);
  put<float>(d, 72, -45.0f);
  put<std::int32_t>(d, 76, 4);
  for (std::size_t k = 0; k < 4; ++k) {
    put<float>(d, 100 + 4 * k, 1.0f + k);        // slip_angle
    put<float>(d, 164 + 4 * k, 10.0f + k);       // nd_slip
    put<float>(d, 292 + 4 * k, 0.1f * (k + 1));  // suspension_height
  }
  put<float>(d, 324, 99.0f);  // car_coordinates[2], the last field
  const auto message = decode_datagram(d);
  ASSERT_TRUE(message.has_value());
  const auto& r = std::get<RtCarInfo>(*message);
  EXPECT_EQ(r.identifier, 'a');
  EXPECT_EQ(r.size, 328);
  EXPECT_EQ(r.speed_kmh, 123.5f);
  // is_abs_enabled is never written, so it stays false beside the two flags set to 1.
  EXPECT_FALSE(r.is_abs_enabled);
  EXPECT_TRUE(r.is_abs_in_action);
  EXPECT_TRUE(r.is_engine_limiter_on);
  EXPECT_EQ(r.acc_g_vertical, 0.25f);
  EXPECT_EQ(r.acc_g_horizontal, -1.5f);
  EXPECT_EQ(r.acc_g_frontal, 0.75f);
  EXPECT_EQ(r.lap_count, 3);
  EXPECT_EQ(r.gas, 0.9f);
  EXPECT_EQ(r.brake, 0.1f);
  EXPECT_EQ(r.clutch, 0.2f);
  EXPECT_EQ(r.engine_rpm, 7000.9f);
  EXPECT_EQ(r.steer, -45.0f);
  EXPECT_EQ(r.gear, 4);
  EXPECT_EQ(r.slip_angle, (Wheels4{1, 2, 3, 4}));
  EXPECT_EQ(r.nd_slip, (Wheels4{10, 11, 12, 13}));
  // The expected values use the same float expressions as the writes, so rounding matches exactly;
  // for example, 0.1f * 3 need not equal 0.3f.
  EXPECT_EQ(r.suspension_height, (Wheels4{0.1f, 0.2f, 0.1f * 3, 0.1f * 4}));
  EXPECT_EQ(r.car_coordinates[2], 99.0f);
}

TEST(AcUdpDatagram, OtherSizesAreNotMessages) {
  // Zero, 12, one byte either side of each message size, and 2048: none of them decodes.
  for (const std::size_t size : {0, 12, 211, 213, 327, 329, 407, 409, 2048}) {
    EXPECT_FALSE(decode_datagram(std::vector<std::byte>(size)).has_value()) << size;
  }
}

TEST(AcUdpCarInfo, RecordsAreEqualWhenTheirBytesAre) {
  RtCarInfo a;
  RtCarInfo b;
  EXPECT_EQ(a, b);
  b.tyre_dirty_level[3] = 0.5f;
  EXPECT_NE(a, b);
  b = a;
  // Equality compares bytes, so -0.0 differs from 0.0 even though float comparison calls them
  // equal.
  b.speed_kmh = -0.0f;  // equal in value to 0.0, not in its bytes
  EXPECT_NE(a, b);

  // An unchanged record holding NaN is the same record, not a new one.
  std::vector<std::byte> datagram(car_info_size);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN never equals itself as a float, yet two decodes of the same bytes must still give equal
  // records.
  std::memcpy(datagram.data() + 312, &nan, sizeof nan);  // car_slope
  const auto first = decode_datagram(datagram);
  const auto again = decode_datagram(datagram);
  ASSERT_TRUE(first && again);
  EXPECT_TRUE(std::isnan(std::get<RtCarInfo>(*first).car_slope));
  EXPECT_EQ(std::get<RtCarInfo>(*first), std::get<RtCarInfo>(*again));
}

}  // namespace
}  // namespace gaugelet::ac_udp
