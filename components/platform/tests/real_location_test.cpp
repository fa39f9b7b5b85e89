#include "platform/real_location.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
namespace platform {
namespace {

namespace fs = std::filesystem;

class RealLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("drevane-real-location-" + std::to_string(random()));
    fs::create_directories(root_ / "data" / "config");
    fs::create_directories(root_ / "outside");
    root_ = fs::canonical(root_);  // the temporary folder may itself be reached through a link
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(RealLocation, FollowsEveryLinkAndTakesTheRestAsWritten) {
  const std::string root = root_.string();
  fs::create_directory_symlink(root_ / "outside", root_ / "data" / "absolute");
  fs::create_directory_symlink("../outside", root_ / "data" / "relative");
  fs::create_symlink("config/../relative/gone", root_ / "data" / "dangling");
  fs::create_symlink("loop", root_ / "data" / "loop");
  fs::create_symlink("/proc/self", root_ / "data" / "self");
  struct Case {
    std::string path;
    std::optional<std::string> location;
  };
  const std::vector<Case> cases{
      {root + "/data/config", root + "/data/config"},
      {root + "//data/./config/", root + "/data/config"},
      {root + "/data/config/../../outside", root + "/outside"},
      {root + "/data/absolute/x", root + "/outside/x"},
      {root + "/data/relative/../data", root + "/data"},
      {root + "/data/dangling", root + "/outside/gone"},
      // Nothing below what is missing: taken as written, and taken back by "..".
      {root + "/data/no/such/../../config", root + "/data/config"},
      {"/..", "/"},
      {root + "/data/loop", std::nullopt},
      {"data/config", std::nullopt},
      // A link that states no size, as those under /proc.
      {root + "/data/self/..", "/proc"},
  };
  for (const Case& c : cases) {
    const auto location = real_location(c.path);
    ASSERT_EQ(location.has_value(), c.location.has_value()) << c.path;
    if (location) {
      EXPECT_EQ(location->string(), *c.location) << c.path;
    }
  }
}

// The bound holds for what the path leads to as well as for the path itself.
TEST_F(RealLocation, NothingLongerThanTheSystemTakes) {
  std::string long_path = root_.string();
  while (long_path.size() + 2 <= max_path_length) long_path += "/a";
  EXPECT_TRUE(real_location(long_path).has_value());
  EXPECT_FALSE(real_location(long_path + "/a").has_value());
  // A short path through a link whose target, put in its place, makes the location too long.
  const std::string long_name(200, 'x');
  std::string target = long_name;
  while (target.size() + long_name.size() + 1 < max_path_length) target += "/" + long_name;
  fs::create_symlink(target, root_ / "data" / "long");
  const fs::path through_link = root_ / "data" / "long" / std::string(100, 'y');
  ASSERT_LT(through_link.native().size(), max_path_length);
  EXPECT_FALSE(real_location(through_link).has_value());
}

}  // namespace
}  // namespace platform
#endif
