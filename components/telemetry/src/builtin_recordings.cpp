/*
 * Holds the program's six built-in recordings in one table in file-name order, and finds one by
 * exact name with a binary search over that table.
 */
#include "telemetry/builtin_recordings.hpp"

#include <algorithm>
#include <array>

namespace telemetry {
namespace embedded {
// Defined in the sources generated at build time, in file-name order.
extern const BuiltinRecording recording_0, recording_1, recording_2, recording_3, recording_4,
    recording_5;
}  // namespace embedded

// The table is built on the first call and lives as long as the program, so the returned span
// stays valid; lower_bound below depends on its file-name order.
std::span<const BuiltinRecording> builtin_recordings() {
  static const std::array<BuiltinRecording, 6> table{embedded::recording_0, embedded::recording_1,
                                                     embedded::recording_2, embedded::recording_3,
                                                     embedded::recording_4, embedded::recording_5};
  return table;
}

std::optional<BuiltinRecording> find_builtin_recording(std::string_view file_name) {
  const auto table = builtin_recordings();
  const auto found = std::lower_bound(
      table.begin(), table.end(), file_name,
      [](const BuiltinRecording& entry, std::string_view name) { return entry.file_name < name; });
  // lower_bound stops at the first entry not below the name, which is the end or a different name
  // when nothing matches exactly.
  if (found == table.end() || found->file_name != file_name) return std::nullopt;
  return *found;
}

}  // namespace telemetry
