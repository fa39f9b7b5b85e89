#include "platform/shared_memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>

#include "os_test_objects.hpp"

namespace platform {
namespace {

using testing::TestPage;
using testing::unique_object_name;

std::uint32_t read_u32(const SharedMemory& memory, std::size_t offset) {
  std::uint32_t value = 0;
  const auto read = memory.read(offset, std::as_writable_bytes(std::span(&value, 1)));
  EXPECT_TRUE(read.has_value()) << read.error();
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
TEST(SharedMemory, ReadsTheWholePageAndSeesLaterWrites) {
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
    EXPECT_EQ(memory->size(), c.whole_memory_pages ? c.size : 4096u);
#else
    EXPECT_EQ(memory->size(), c.size);
#endif
    ASSERT_GE(memory->size(), c.size);
    EXPECT_EQ(read_u32(*memory, c.size - 4), before);

    const std::uint32_t after = 42;
    page.write(0, &after, 4);
    EXPECT_EQ(read_u32(*memory, 0), after);
    std::byte past[4];
    EXPECT_FALSE(memory->read(memory->size() - 2, past).has_value());
  }
}

#ifndef _WIN32
// Whoever made the page may shrink it while it is read: each read past its new end is an error
// naming the page (a read through a mapping would end the process with SIGBUS here), what is
// still there reads as before, and the page grown back reads again.
TEST(SharedMemory, AShrunkPageIsAReadErrorNotACrash) {
  const std::string name = unique_object_name("shrunk");
  TestPage page(name, 8192);
  const std::uint32_t value = 0x5EA7;
  page.write(4, &value, 4);
  page.write(8000, &value, 4);
  auto memory = SharedMemory::open(name);
  ASSERT_TRUE(memory.has_value()) << memory.error();

  page.resize(0);
  std::byte head[8];
  const auto empty = memory->read(0, head);
  ASSERT_FALSE(empty.has_value());
  EXPECT_NE(empty.error().find(name), std::string::npos) << empty.error();
  EXPECT_NE(empty.error().find("shrank"), std::string::npos) << empty.error();

  page.resize(100);
  EXPECT_EQ(read_u32(*memory, 4), 0u);  // a shrink drops the bytes past the new end
  std::byte tail[4];
  EXPECT_FALSE(memory->read(8000, tail).has_value());
  EXPECT_TRUE(memory->read(96, tail).has_value());
  EXPECT_FALSE(memory->read(98, tail).has_value());

  page.resize(8192);
  page.write(8000, &value, 4);
  EXPECT_EQ(read_u32(*memory, 8000), value);
  EXPECT_EQ(memory->size(), 8192u);
}
#endif

TEST(SharedMemory, MovedPageStaysReadable) {
  const std::string name = unique_object_name("moved");
  TestPage page(name, 64);
  const std::uint32_t value = 7;
  page.write(8, &value, 4);

  auto opened = SharedMemory::open(name);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  SharedMemory moved = std::move(*opened);
  EXPECT_EQ(opened->size(), 0u);
  std::byte word[4];
  EXPECT_FALSE(opened->read(0, word).has_value());
  EXPECT_EQ(read_u32(moved, 8), value);

  auto other = SharedMemory::open(name);
  ASSERT_TRUE(other.has_value());
  *other = std::move(moved);
  EXPECT_EQ(read_u32(*other, 8), value);
}

TEST(SharedMemory, NamesWithSeparatorsOrNothingAreRefused) {
  for (const char* name : {"", "Local\\", "Local\\a/b", "Local\\a\\b", "../etc"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SharedMemory::open(name).has_value());
  }
}

}  // namespace
}  // namespace platform
