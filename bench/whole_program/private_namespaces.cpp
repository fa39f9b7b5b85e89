/*
 * Puts the process into new mount, network and IPC namespaces, makes every mount under / private,
 * mounts a fresh tmpfs on /dev/shm and then brings the loopback interface up. Each step stops at
 * its first failure and returns the step's name with the errno text.
 */
#include "private_namespaces.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace whole_program {
namespace {

// Reads errno when it is called, so it must run before any other call that may change errno.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

std::expected<void, std::string> loopback_up() {
  const int socket_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return std::unexpected(failure("socket"));
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The flags are read first so that setting IFF_UP and IFF_RUNNING keeps every other flag lo
  // already has.
  bool up = ioctl(socket_fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = ioctl(socket_fd, SIOCSIFFLAGS, &request) == 0;
  }
  // Built before close(), so that close cannot replace the errno left by a failed socket or ioctl
  // call. On success it is built but not used.
  const auto error = failure("bringing up the loopback interface");
  close(socket_fd);
  if (!up) return std::unexpected(error);
  return {};
}

}  // namespace

std::expected<void, std::string> enter_private_namespaces() {
  if (unshare(CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWIPC) != 0) {
    return std::unexpected(failure("unshare (run as root)"));
  }
  // Mounts made from here on stay in this namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::unexpected(failure("making the mounts private"));
  }
  if (mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
    return std::unexpected(failure("mounting a private /dev/shm"));
  }
  return loopback_up();
}

}  // namespace whole_program
