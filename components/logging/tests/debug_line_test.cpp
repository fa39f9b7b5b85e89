/*
 * Checks the debug text against the caller's own position, with the file path relative to the
 * repository as the build maps it.
 */
#include "logging/debug_line.hpp"

#include <gtest/gtest.h>

#include <source_location>

namespace {

TEST(DebugLine, NamesTheCallersPositionRelativeToTheRepository) {
  const auto where = std::source_location::current();
  EXPECT_EQ(logging::debug_line_text("&stop_rx", "Receiver { .. }", where),
            "[components/logging/tests/debug_line_test.cpp:" + std::to_string(where.line()) + ":" +
                std::to_string(where.column()) + "] &stop_rx = Receiver { .. }");
}

}  // namespace
