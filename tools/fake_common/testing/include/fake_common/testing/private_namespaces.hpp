#pragma once

// Runs one integration test in namespaces of its own: a mount namespace whose /dev/shm is empty
// (where the games' shared-memory pages live) and a network namespace with nothing but loopback
// (the games' ports). The test then shares no game interface with anything else on the machine,
// and may do to them what no shared machine allows: shrink a page, flood a port. The test process
// runs itself again for that one test under `unshare`; where the system refuses namespaces, the
// test is skipped.
//
//   TEST(Suite, Name) {
//     if (!fake_common::testing::run_in_private_namespaces()) return;
//     ...  // the test proper, inside
//   }

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fake_common::testing {

inline constexpr const char* kInsidePrivateNamespaces = "DREVANE_TEST_IN_PRIVATE_NAMESPACES";

namespace details {

// An empty /dev/shm of our own and the loopback interface up (a new network namespace starts
// with it down).
inline void set_up_inside() {
  ASSERT_EQ(::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777"), 0)
      << std::strerror(errno);
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags |= IFF_UP;
    up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  const int error = errno;
  ::close(fd);
  ASSERT_TRUE(up) << "cannot bring loopback up: " << std::strerror(error);
}

}  // namespace details

// True in the re-run inside the namespaces, once they are set up: go on with the test. False in
// the outer run, after the inner one ended (its result is this test's) or after a skip: return.
inline bool run_in_private_namespaces() {
  if (std::getenv(kInsidePrivateNamespaces) != nullptr) {
    details::set_up_inside();
    return !::testing::Test::HasFatalFailure();
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // As root the mount and network namespaces suffice; otherwise a user namespace grants them.
  for (const std::string flags : {"--mount --net", "--user --map-root-user --mount --net"}) {
    if (std::system(("unshare " + flags + " true >/dev/null 2>&1").c_str()) != 0) continue;
    const std::string command = std::string(kInsidePrivateNamespaces) + "=1 unshare " + flags +
                                " --propagation private '" + self + "' --gtest_filter=" + filter;
    EXPECT_EQ(std::system(command.c_str()), 0) << "the test failed inside (see its output above)";
    return false;
  }
  [] { GTEST_SKIP() << "the system refuses private mount and network namespaces (unshare)"; }();
  return false;
}

}  // namespace fake_common::testing
