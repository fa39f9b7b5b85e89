#include "platform/shared_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "os_test_objects.hpp"

namespace platform {
namespace {

using testing::TestPage;
using testing::unique_object_name;

std::uint32_t read_u32(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(SharedMemory, MissingPageIsAnErrorNamingThePage) {
  const std::string name = unique_object_name("missing");
  auto memory = SharedMemory::open(name);
  ASSERT_FALSE(memory.has_value());
  EXPECT_NE(memory.error().find(name), std::string::npos) << memory.error();
}

// POSIX keeps a page's exact size; Windows sizes a section in whole memory pages (4096 bytes), so
// there a shorter page reads as its rounded-up size, the tail being zeros.
TEST(SharedMemory, MapsTheWholePageAndSeesLaterWrites) {
  const std::string name = unique_object_name("page");
  struct Case {
    std::size_t size;
    bool whole_memory_pages;
  };
  for (const Case c : {Case{100, false}, Case{1588, false}, Case{4096, true}, Case{12288, true}}) {
    SCOPED_TRACE(c.size);
    TestPage page(name, c.size);
    const std::uint32_t before = 0xA1B2C3D4;
    page.write(c.size - 4, &before, 4);

    auto memory = SharedMemory::open(name);
    ASSERT_TRUE(memory.has_value()) << memory.error();
#ifdef _WIN32
    EXPECT_EQ(memory->bytes().size(), c.whole_memory_pages ? c.size : 4096u);
#else
    EXPECT_EQ(memory->bytes().size(), c.size);
#endif
    ASSERT_GE(memory->bytes().size(), c.size);
    EXPECT_EQ(read_u32(memory->bytes(), c.size - 4), before);

    const std::uint32_t after = 42;
    page.write(0, &after, 4);
    EXPECT_EQ(read_u32(memory->bytes(), 0), after);
  }
}

TEST(SharedMemory, MovedPageKeepsItsMapping) {
  const std::string name = unique_object_name("moved");
  TestPage page(name, 64);
  const std::uint32_t value = 7;
  page.write(8, &value, 4);

  auto opened = SharedMemory::open(name);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  SharedMemory moved = std::move(*opened);
  EXPECT_TRUE(opened->bytes().empty());
  EXPECT_EQ(read_u32(moved.bytes(), 8), value);

  auto other = SharedMemory::open(name);
  ASSERT_TRUE(other.has_value());
  *other = std::move(moved);
  EXPECT_EQ(read_u32(other->bytes(), 8), value);
}

TEST(SharedMemory, NamesWithSeparatorsOrNothingAreRefused) {
  for (const char* name : {"", "Local\\", "Local\\a/b", "Local\\a\\b", "../etc"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SharedMemory::open(name).has_value());
  }
}

}  // namespace
}  // namespace platform
