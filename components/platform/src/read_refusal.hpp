#pragma once

// The texts with which both systems' read_regular_file refuse a file unread.

#include <cstddef>
#include <string>

namespace platform::read_refusal {

inline constexpr const char* kNotRegular = "not a regular file";

inline std::string too_large(std::size_t max_bytes) {
  return "the file is larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace platform::read_refusal
