#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace telemetry {

// A recording built into the program: its file name ("Engine.jsonl.gz") and its gzip bytes,
// which live as long as the program.
struct BuiltinRecording {
  std::string_view file_name;
  std::span<const std::uint8_t> bytes;
};

// The six built-in recordings, sorted by file name in byte order.
std::span<const BuiltinRecording> builtin_recordings();

// The recording whose file name is exactly `file_name` (case and blanks count).
std::optional<BuiltinRecording> find_builtin_recording(std::string_view file_name);

}  // namespace telemetry
