#pragma once

// The program's updater: `check` asks the update manifest whether a newer release exists for
// this platform; `download_and_install` fetches that release's file, verifies its minisign
// signature against the configured public key and only then replaces the program's file.
// Both block on the network: call them from a worker thread, never the GTK main thread. One
// Updater may be used from several threads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "net/http.hpp"

namespace updater {

// This build's entry in the manifest's "platforms" ("linux-x86_64", "windows-x86_64", ...).
std::string_view current_platform();

struct UpdaterConfig {
  std::string manifest_url;      // the update address setting; empty: no update checks
  std::string public_key;        // the update public key setting (minisign, base64 text)
  std::string current_version;   // the running program's version, e.g. "0.4.0"
  std::filesystem::path target;  // the file an update replaces: the running program's
  std::string platform = std::string(current_platform());
  net::Limits check_limits{.connect = std::chrono::seconds(10),
                           .total = std::chrono::seconds(30),
                           .stall = std::chrono::seconds(30),
                           .max_body = 1u << 20};
  // No limit on the whole download; one that receives next to nothing (less than a byte a second)
  // for a minute has stalled and fails, as the page's update dialog then gives up on it.
  net::Limits download_limits{.connect = std::chrono::seconds(10),
                              .total = std::chrono::milliseconds(0),
                              .stall = std::chrono::seconds(60),
                              .max_body = 0};
  std::uint64_t max_download = 512u << 20;  // a longer file is refused
};

// What `check` found: the front end shows version, current version, date and notes.
struct Release {
  std::string version;
  std::string current_version;
  std::string date;  // the manifest's "pub_date" as written there, "" when absent
  std::string body;  // the release notes
  std::string url;
  std::string signature;
};

// Progress of a download: Started once (with the length the server announced, if any), then
// Progress at most once per kProgressInterval with the bytes received since the last, and once
// more for the rest when the file is whole, then Finished (before the file is verified).
inline constexpr std::chrono::milliseconds kProgressInterval{100};
struct DownloadEvent {
  enum class Kind { Started, Progress, Finished };
  Kind kind = Kind::Started;
  std::optional<std::uint64_t> content_length{};  // Started
  std::uint64_t chunk_length = 0;                 // Progress
};
using DownloadProgress = std::function<void(const DownloadEvent&)>;

class Updater {
 public:
  explicit Updater(UpdaterConfig config);

  // The newer release, or none when the manifest offers none newer than the running version (or
  // no update address is configured: then nothing is fetched). Remembers the answer for
  // download_and_install. Errors: fetch failures, a status other than 200, a manifest that cannot
  // be read, a newer release without a file for this platform.
  std::expected<std::optional<Release>, std::string> check(std::stop_token stop = {});

  // Downloads the release the last check found into a new file beside the target, reporting to
  // `progress` (on the calling thread), verifies the file's signature and only then renames it
  // over the target. On any failure the new file is removed and the target stays as it was.
  std::expected<void, std::string> download_and_install(const DownloadProgress& progress,
                                                        std::stop_token stop = {});

 private:
  const UpdaterConfig config_;
  std::mutex mutex_;
  std::optional<Release> pending_;
};

}  // namespace updater
