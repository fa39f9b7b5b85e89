// Writes the six built-in recordings into a folder, the same bytes on every run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "recordings.hpp"
#include "telemetry/gzip_writer.hpp"

namespace {

// 2024-05-01 12:00:00 UTC, the modification time stored in every built-in recording.
constexpr std::uint32_t kStoredTime = 1714564800;
// This byte is passed after the name and time into the gzip header; like kStoredTime it is fixed,
// so the header does not depend on the host.
constexpr std::uint8_t kUnixSystem = 3;

// Writes one recording, gzipped, into the folder. It prints the reason to stderr and returns false
// on the first failure.
bool write_recording(const std::filesystem::path& folder,
                     const recording_generator::Recording& recording) {
  const std::filesystem::path path = folder / recording.file_name;
  telemetry::UniqueFile file(std::fopen(path.string().c_str(), "wb"));
  if (!file) {
    std::perror(path.string().c_str());
    return false;
  }
  telemetry::GzipWriter writer(std::move(file), {recording.file_name, kStoredTime, kUnixSystem});
  auto written = writer.write(recording_text(recording));
  // finish runs only after a successful write; `written` then holds whichever error came first.
  if (written) written = writer.finish();
  if (!written) {
    std::fprintf(stderr, "%s: %s\n", path.string().c_str(), written.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // This overload throws std::filesystem_error if the folder cannot be made; parent folders are
  // created as needed.
  std::filesystem::create_directories(folder);
  for (const auto& recording : recording_generator::builtin_recordings()) {
    // Stops at the first failure, leaving any earlier files in place; exit code 1 is kept apart
    // from the usage error's 2.
    if (!write_recording(folder, recording)) return 1;
  }
  return 0;
}
