/*
 * Checks that stretch_between adds up CPU and memory by name, counts a new pid from zero, treats a
 * pid reused under another name as new, and leaves out a process that ended.
 */
#include "usage_table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace whole_program {
namespace {

TEST(StretchBetween, AddsUpProcessesOfOneNameAndCountsNewOnesFromZero) {
  const auto ticks = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
  // The times are whole seconds in ticks, so the shares are exact. Over 10 s, drevane uses 2 s
  // (0.2), WebKitWebProces uses 2 + 1 s (0.3) and sh uses 1 s (0.1).
  const std::vector<ProcessUsage> before{
      {10, 1, "drevane", 5 * ticks, 0, 0},
      {11, 10, "WebKitWebProces", 1 * ticks, 0, 0},
      {12, 10, "WebKitNetworkPr", 2 * ticks, 0, 0},
  };
  const std::vector<ProcessUsage> after{
      {10, 1, "drevane", 7 * ticks, 100 * 1024, 80 * 1024},
      {11, 10, "WebKitWebProces", 3 * ticks, 200 * 1024, 150 * 1024},
      // Started during the stretch, and a pid used again by a process of another name.
      {13, 10, "WebKitWebProces", 1 * ticks, 50 * 1024, 40 * 1024},
      {12, 10, "sh", 1 * ticks, 4 * 1024, 1 * 1024},
  };
  const auto stretch = stretch_between("idle", before, after, 10.0);
  EXPECT_DOUBLE_EQ(stretch.cores.at("drevane"), 0.2);
  EXPECT_DOUBLE_EQ(stretch.cores.at("WebKitWebProces"), 0.3);
  EXPECT_DOUBLE_EQ(stretch.cores.at("sh"), 0.1);
  EXPECT_FALSE(stretch.cores.contains("WebKitNetworkPr"));
  EXPECT_DOUBLE_EQ(stretch.total_cores(), 0.6);
  // PSS: 150 + 40 = 190 MiB for the two WebKitWebProces, and 80 + 150 + 40 + 1 = 271 MiB in all,
  // both in KiB.
  EXPECT_EQ(stretch.pss_kib.at("WebKitWebProces"), 190u * 1024);
  EXPECT_EQ(stretch.total_pss_kib(), 271u * 1024);
}

}  // namespace
}  // namespace whole_program
