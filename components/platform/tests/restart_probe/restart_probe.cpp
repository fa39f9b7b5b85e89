// restart_probe LOG GO: appends "<process name> <program file> <file's inode>" to LOG. Started
// for the first time (LOG was empty), it then waits for the file GO and restarts itself.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/restart.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::filesystem::path log = argv[1];
  const std::filesystem::path go = argv[2];
  std::size_t lines = 0;
  {
    std::ifstream earlier(log);
    for (std::string line; std::getline(earlier, line);) ++lines;
  }
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  std::error_code error;
  const auto file = std::filesystem::read_symlink("/proc/self/exe", error);
  struct stat info {};
  ::stat("/proc/self/exe", &info);
  std::ofstream(log, std::ios::app)
      << name << '\t' << file.string() << '\t' << info.st_ino << std::endl;
  if (lines > 0) return 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(go)) {
    if (std::chrono::steady_clock::now() > give_up) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  platform::restart_program();
}
