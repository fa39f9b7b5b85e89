#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::testing {

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace platform::testing
