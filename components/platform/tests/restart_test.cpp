// The restart after an update: the probe program's file is replaced while it runs, as the updater
// does it, and the process that the restart starts runs the new file under the program's name.
#ifndef _WIN32
#include "platform/restart.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

struct Started {
  std::string name;
  std::string file;
  ino_t inode = 0;
};

// The probe's log lines, once there are `count` of them (within 10 s).
std::vector<Started> wait_for_lines(const std::filesystem::path& log, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    std::vector<Started> lines;
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);) {
      std::istringstream fields(line);
      Started started;
      std::getline(fields, started.name, '\t');
      std::getline(fields, started.file, '\t');
      fields >> started.inode;
      lines.push_back(started);
    }
    if (lines.size() >= count || std::chrono::steady_clock::now() > give_up) return lines;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(Restart, StartsTheFileThatNowHasTheProgramsPathUnderItsName) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("drevane-restart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto program = std::filesystem::canonical(folder) / "seat-program";
  const auto log = folder / "log";
  const auto go = folder / "go";
  std::filesystem::copy_file(RESTART_PROBE, program);

  std::vector<std::string> arguments{program.string(), log.string(), go.string()};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t first = 0;
  ASSERT_EQ(posix_spawn(&first, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  const auto before = wait_for_lines(log, 1);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].name, "seat-program");
  EXPECT_EQ(before[0].inode, inode_of(program));

  // The update: a new file renamed over the running program's.
  const auto staged = folder / "seat-program.update";
  std::filesystem::copy_file(RESTART_PROBE, staged);
  std::filesystem::rename(staged, program);
  const ino_t replacement = inode_of(program);
  ASSERT_NE(replacement, before[0].inode);
  std::ofstream(go) << "restart";

  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kRestartExitCode & 0xff);
  const auto after = wait_for_lines(log, 2);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].name, "seat-program");
  EXPECT_EQ(after[1].file, program.string());
  EXPECT_EQ(after[1].inode, replacement);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
#endif
