/*
 * Tests the typed read_var_ functions on an IRacingFrame, which look a variable up by name in the
 * frame's table and read its bytes from the frame data. The fixture writes one value of each
 * VarType into a 40-byte buffer and records an entry for it. It then adds entries whose offset or
 * count puts them outside the data. The tests pin which types each reader accepts, that arrays
 * yield their first element, and that a variable not wholly inside the data, or any name in a
 * frame without a table, reads as absent.
 */
#include "gaugelet/iracing_frame.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace gaugelet {
namespace {

// A frame whose data holds one variable of each type, followed by a few variables whose ranges
// do not fit the data.
class IRacingFrameReads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Double fills 16 to 24 and the two floats 24 to 32, leaving room for ZeroChar at 36.
    frame.data.resize(40);
    auto vars = std::make_shared<VarTable>();
    add(*vars, "Char", VarType::Char, 0, std::uint8_t{200});
    add(*vars, "Bool", VarType::Bool, 1, std::uint8_t{1});
    add(*vars, "Int", VarType::Int, 4, std::int32_t{-7});
    add(*vars, "BitField", VarType::BitField, 8, std::uint32_t{0x80000001});
    add(*vars, "Float", VarType::Float, 12, 1.5f);
    add(*vars, "Double", VarType::Double, 16, 2.25);
    add(*vars, "TwoFloats", VarType::Float, 24, 3.5f, 2);
    // Same offset as TwoFloats but a count of 0, so nothing lies inside the data to read.
    add(*vars, "EmptyArray", VarType::Float, 24, 3.5f, 0);
    // ZeroChar ends inside the data, but the entries below do not: 38 plus a float ends at 42, 32
    // plus three floats at 44, -4 starts before the data, and INT32_MAX doubles span far more than
    // 40 bytes.
    add(*vars, "ZeroChar", VarType::Char, 36, std::uint8_t{0});
    (*vars)["PastTheEnd"] = {VarType::Float, 38, 1, false, "PastTheEnd", "", ""};
    (*vars)["ArrayPastTheEnd"] = {VarType::Float, 32, 3, false, "ArrayPastTheEnd", "", ""};
    (*vars)["NegativeOffset"] = {VarType::Float, -4, 1, false, "NegativeOffset", "", ""};
    (*vars)["HugeCount"] = {VarType::Double, 0, INT32_MAX, false, "HugeCount", "", ""};
    frame.vars = std::move(vars);
  }

  template <typename T>
  void add(VarTable& vars, const std::string& name, VarType type, std::int32_t offset, T value,
           std::int32_t count = 1) {
    // Only the first element's bytes are written, while the entry records the full count.
    std::memcpy(frame.data.data() + offset, &value, sizeof value);
    vars[name] = {type, offset, count, false, name, "", ""};
  }

  IRacingFrame frame;
};

TEST_F(IRacingFrameReads, EachReadAcceptsOnlyItsTypes) {
  EXPECT_EQ(read_var_f32(frame, "Float"), 1.5f);
  EXPECT_EQ(read_var_f32(frame, "Double"), std::nullopt);
  EXPECT_EQ(read_var_f32(frame, "Int"), std::nullopt);

  EXPECT_EQ(read_var_f64(frame, "Double"), 2.25);
  // A Float is widened for the f64 reader, but a Double is not narrowed for the f32 one.
  EXPECT_EQ(read_var_f64(frame, "Float"), 1.5);
  EXPECT_EQ(read_var_f64(frame, "BitField"), std::nullopt);

  EXPECT_EQ(read_var_i32(frame, "Int"), -7);
  EXPECT_EQ(read_var_i32(frame, "BitField"), std::nullopt);
  EXPECT_EQ(read_var_i32(frame, "Float"), std::nullopt);

  EXPECT_EQ(read_var_bitfield(frame, "BitField"), 0x80000001u);
  EXPECT_EQ(read_var_bitfield(frame, "Int"), std::nullopt);

  EXPECT_EQ(read_var_char(frame, "Char"), 200);
  EXPECT_EQ(read_var_char(frame, "Bool"), std::nullopt);

  EXPECT_EQ(read_var_bool(frame, "Bool"), true);
  // read_var_bool accepts a Char as well, reading 200 as true and 0 as false.
  EXPECT_EQ(read_var_bool(frame, "Char"), true);
  EXPECT_EQ(read_var_bool(frame, "ZeroChar"), false);
  EXPECT_EQ(read_var_bool(frame, "Int"), std::nullopt);
}

TEST_F(IRacingFrameReads, ArraysReadTheirFirstElement) {
  EXPECT_EQ(read_var_f32(frame, "TwoFloats"), 3.5f);
}

TEST_F(IRacingFrameReads, VariablesThatDoNotFitTheDataAreAbsent) {
  for (const char* name :
       {"Missing", "EmptyArray", "PastTheEnd", "ArrayPastTheEnd", "NegativeOffset"}) {
    EXPECT_EQ(read_var_f32(frame, name), std::nullopt) << name;
  }
  EXPECT_EQ(read_var_f64(frame, "HugeCount"), std::nullopt);
}

TEST(IRacingFrameWithoutTable, ReadsNothing) {
  const IRacingFrame frame{
      .data = std::vector<std::byte>(8), .header = {}, .vars = nullptr, .session_info = nullptr};
  EXPECT_EQ(read_var_f32(frame, "Speed"), std::nullopt);
}

}  // namespace
}  // namespace gaugelet
