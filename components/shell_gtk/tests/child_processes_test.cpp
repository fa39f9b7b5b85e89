#include "child_processes.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "concurrency/testing/eventually.hpp"

extern char** environ;

namespace shell_gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether `pid` ignores TERM: its bit in the ignored signals' mask of /proc/PID/status.
bool ignores_term(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigIgn:")) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
  }
  return false;
}

// Children of the test started from copies of sleep(1) and sh(1) under names of their own, as
// WebKit starts its web processes from a file of theirs; reaped when the test ends.
class Children : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "drevane-children-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    for (const pid_t child : started_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    fs::remove_all(folder_);
  }

  // Starts a copy of `program` named `name` with `arguments`.
  pid_t start(const std::string& name, const fs::path& program,
              std::vector<std::string> arguments) {
    const fs::path file = folder_ / name;
    if (!fs::exists(file)) fs::copy_file(program, file);
    arguments.insert(arguments.begin(), file.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    EXPECT_EQ(posix_spawn(&child, file.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    started_.push_back(child);
    return child;
  }
  pid_t sleeping(const std::string& name, const std::string& seconds) {
    return start(name, "/bin/sleep", {seconds});
  }

  // How `child` ended (waitpid's status); it is reaped.
  int reap(pid_t child) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    std::erase(started_, child);
    return status;
  }

  fs::path folder_;
  std::vector<pid_t> started_;
};

TEST_F(Children, OnlyThoseRunningTheNamedFileAreFound) {
  const pid_t web = sleeping("WebProcessStandIn", "60");
  sleeping("Other", "60");
  const pid_t ended = sleeping("WebProcessStandIn", "0");
  // The one that ended is not reaped yet: it runs nothing, so it is not found.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(ended), nullptr, WEXITED | WNOWAIT), 0);

  EXPECT_EQ(children_running("WebProcessStandIn"), std::vector<pid_t>{web});
  EXPECT_TRUE(children_running("WebProcessStand").empty());

  // A program whose file was replaced while it runs (an upgrade) is still found.
  fs::remove(folder_ / "WebProcessStandIn");
  EXPECT_EQ(children_running("WebProcessStandIn"), std::vector<pid_t>{web});
}

TEST_F(Children, TermEndsThemAndKillEndsThoseThatIgnoreIt) {
  // Shells waiting for ever, a second at a time; the second ignores TERM.
  const pid_t ending = start("WebProcessStandIn", "/bin/sh", {"-c", "while :; do sleep 1; done"});
  const pid_t stuck =
      start("WebProcessStandIn", "/bin/sh", {"-c", "trap '' TERM; while :; do sleep 1; done"});
  const pid_t other = sleeping("Other", "60");
  ASSERT_TRUE(concurrency::testing::eventually([&] { return ignores_term(stuck); }));
  ASSERT_EQ(children_running("WebProcessStandIn").size(), 2u);

  // TERM is enough for the first, however long it takes on a busy machine; a process that is no
  // child running the program is left alone.
  auto ended = end_children({ending, other}, "WebProcessStandIn", 60s, 10s);
  EXPECT_TRUE(ended.killed.empty());
  EXPECT_TRUE(ended.left.empty());
  const int ending_status = reap(ending);
  EXPECT_TRUE(WIFSIGNALED(ending_status) && WTERMSIG(ending_status) == SIGTERM);
  EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0);

  ended = end_children({stuck}, "WebProcessStandIn", 100ms, 10s);
  EXPECT_EQ(ended.killed, std::vector<pid_t>{stuck});
  EXPECT_TRUE(ended.left.empty());
  EXPECT_TRUE(children_running("WebProcessStandIn").empty());
  const int stuck_status = reap(stuck);
  EXPECT_TRUE(WIFSIGNALED(stuck_status) && WTERMSIG(stuck_status) == SIGKILL);
}

}  // namespace
}  // namespace shell_gtk
