/*
 * Tests parse_stat on made-up stat lines, including names with spaces, parentheses or no
 * characters, and on malformed lines. Also tests parse_smaps_rollup on rollup text that has the
 * keys and text that lacks them.
 */
#include "process_usage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace whole_program {
namespace {

// A /proc/PID/stat line with `name` and the given parent, utime and stime.
std::string stat_line(const std::string& name, int parent, int user, int system) {
  // The parent is field 4 and user and system time are fields 14 and 15. All other fields are
  // fixed values.
  return "4242 (" + name + ") S " + std::to_string(parent) + " 4242 4242 0 -1 4194560 1 0 0 0 " +
         std::to_string(user) + " " + std::to_string(system) + " 0 0 20 0 12 0 987 1000 200";
}

TEST(ParseStat, ReadsNameParentAndCpuTimeWhateverTheNameHolds) {
  const struct {
    std::string name;
  } cases[] = {{"drevane"}, {"WebKitWebProces"}, {"a b (c) d"}, {") )"}, {""}};
  for (const auto& c : cases) {
    const auto usage = parse_stat(stat_line(c.name, 17, 300, 45));
    ASSERT_TRUE(usage.has_value()) << c.name;
    EXPECT_EQ(usage->pid, 4242);
    EXPECT_EQ(usage->name, c.name);
    EXPECT_EQ(usage->parent, 17) << c.name;
    EXPECT_EQ(usage->cpu_ticks, 345u) << c.name;
  }
}

TEST(ParseStat, RefusesMalformedLines) {
  // The cases are, in order: empty, no parentheses, too few fields after the name, a pid that is
  // not a number, and a utime that is not a number.
  for (const std::string line : {"", "4242 drevane S 1", "4242 (drevane) S 1 2 3", "x (a) S 1",
                                 "4242 (drevane) S 1 4242 4242 0 -1 0 1 0 0 0 many 45"}) {
    EXPECT_FALSE(parse_stat(line).has_value()) << line;
  }
}

TEST(ParseSmapsRollup, ReadsRssAndPssInKib) {
  ProcessUsage usage;
  parse_smaps_rollup(
      "55d0c0a00000-7ffd5b5fe000 ---p 00000000 00:00 0                          [rollup]\n"
      "Rss:              123456 kB\nPss:               65432 kB\nPss_Anon:          40000 kB\n",
      usage);
  EXPECT_EQ(usage.rss_kib, 123456u);
  EXPECT_EQ(usage.pss_kib, 65432u);
  // Both sizes fall back to 0 rather than keeping the earlier values, because value_or(0)
  // overwrites them.
  parse_smaps_rollup("nothing here\n", usage);
  EXPECT_EQ(usage.rss_kib, 0u);
  EXPECT_EQ(usage.pss_kib, 0u);
}

}  // namespace
}  // namespace whole_program
