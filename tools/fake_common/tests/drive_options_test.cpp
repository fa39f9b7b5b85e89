// The drive flags every fake game shares: each takes its value or refuses it, and a flag that is
// none of them is refused.
#include "fake_common/drive_options.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using fake_common::DriveOptions;
using fake_common::take_drive_flag;

TEST(DriveOptions, EachFlagTakesItsValue) {
  DriveOptions options;
  EXPECT_TRUE(take_drive_flag("--drive", "steady", options));
  EXPECT_TRUE(take_drive_flag("--recording", "lap.jsonl.gz", options));
  EXPECT_TRUE(take_drive_flag("--rate", "333.5", options));
  EXPECT_TRUE(take_drive_flag("--seconds", "0", options));
  EXPECT_TRUE(take_drive_flag("--steps", "7", options));
  EXPECT_TRUE(options.steady);
  EXPECT_EQ(options.recording, "lap.jsonl.gz");
  EXPECT_EQ(options.rate, 333.5);
  EXPECT_EQ(options.seconds, 0);
  EXPECT_EQ(options.steps, 7u);
  EXPECT_TRUE(take_drive_flag("--drive", "lap", options));
  EXPECT_FALSE(options.steady);
}

TEST(DriveOptions, RefusesValuesThatDoNotFitAndOtherFlags) {
  const struct {
    std::string_view flag;
    std::string_view value;
  } refused[] = {
      {"--drive", "fast"}, {"--rate", "0"},   {"--rate", "-5"},      {"--rate", "60Hz"},
      {"--seconds", "-1"}, {"--steps", "0"},  {"--steps", "-1"},     {"--steps", "1.5"},
      {"--steps", ""},     {"--port", "900"}, {"--recording2", "x"},
  };
  for (const auto& [flag, value] : refused) {
    DriveOptions options;
    EXPECT_FALSE(take_drive_flag(flag, value, options)) << flag << " " << value;
  }
}

}  // namespace
