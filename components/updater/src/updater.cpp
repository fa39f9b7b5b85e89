/*
 * Looks for a newer release through a manifest URL, then downloads, verifies and installs it.
 * check fetches and parses the manifest and compares versions. It stores the offer for the
 * configured platform in pending_, under mutex_. download_and_install copies pending_ and streams
 * the download into a StagedFile beside the target. It then verifies the file's minisign
 * signature, replaces the target and clears pending_. An install therefore needs a prior check
 * that found an update.
 */
#include "updater/updater.hpp"

#include "updater/install.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

namespace updater {

// The build's platform as os-arch, e.g. "linux-x86_64" for 64-bit Linux. It is kept in a
// function-local static so that the returned view stays valid.
std::string_view current_platform() {
#if defined(_WIN32)
  constexpr std::string_view os = "windows";
#elif defined(__APPLE__)
  constexpr std::string_view os = "darwin";
#else
  constexpr std::string_view os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  constexpr std::string_view arch = "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  constexpr std::string_view arch = "-aarch64";
#else
  constexpr std::string_view arch = "-unknown";
#endif
  static const std::string platform = std::string(os) + std::string(arch);
  return platform;
}

Updater::Updater(UpdaterConfig config) : config_(std::move(config)) {}

std::expected<std::optional<Release>, std::string> Updater::check(std::stop_token stop) {
  // An empty manifest URL means updates are off: this gives no release and no error.
  if (config_.manifest_url.empty()) return std::nullopt;
  const auto current = parse_version(config_.current_version);
  if (!current) return std::unexpected("the running version is unknown: " + current.error());

  const auto answer = net::get(config_.manifest_url, config_.check_limits, std::move(stop));
  if (!answer) return std::unexpected("the update check failed: " + answer.error());
  if (answer->status != 200) {
    return std::unexpected("the update check failed: status " + std::to_string(answer->status));
  }
  const auto manifest = read_manifest(answer->body);
  if (!manifest) return std::unexpected("the update manifest is not valid: " + manifest.error());
  const auto offered = parse_version(manifest->version);
  if (!offered) return std::unexpected("the update manifest is not valid: " + offered.error());

  std::lock_guard lock(mutex_);
  // Once a manifest has been read, any earlier offer is dropped. Errors before this point leave
  // pending_ as it was.
  pending_.reset();
  // Equal or older versions offer nothing. Offered 1.2.0 against running 1.2.0-beta is newer,
  // because a pre-release ranks below its release.
  if (compare(*offered, *current) <= 0) return std::nullopt;
  const auto file = manifest->platforms.find(config_.platform);
  if (file == manifest->platforms.end()) {
    return std::unexpected("the update " + manifest->version + " has no file for " +
                           config_.platform);
  }
  pending_ = Release{.version = manifest->version,
                     .current_version = config_.current_version,
                     .date = manifest->pub_date,
                     .body = manifest->notes,
                     .url = file->second.url,
                     .signature = file->second.signature};
  return pending_;
}

std::expected<void, std::string> Updater::download_and_install(const DownloadProgress& progress,
                                                               std::stop_token stop) {
  // The copy is taken under the lock, so the long download runs without holding mutex_.
  std::optional<Release> release;
  {
    std::lock_guard lock(mutex_);
    release = pending_;
  }
  if (!release) return std::unexpected("there is no update to install");
  if (config_.public_key.empty()) return std::unexpected("no update public key is configured");
  const auto key = parse_public_key(config_.public_key);
  // The key is parsed before any file is created, so a bad key leaves nothing on disk.
  if (!key) return std::unexpected("the update public key is not valid");
  const auto report = [&](const DownloadEvent& event) {
    if (progress) progress(event);
  };

  // The download goes straight to a file beside the target, so that memory stays flat whatever
  // the server sends; the file is removed unless it verifies and is installed.
  auto file = StagedFile::create(config_.target);
  // On every later early return, the StagedFile's destructor removes the partly written file.
  if (!file) return std::unexpected("the update was not installed: " + file.error());
  std::optional<std::string> refused;
  // Records a refusal and returns true only when the length exceeds max_download; a download of
  // exactly the limit is allowed.
  const auto too_long = [&](std::uint64_t length) {
    if (length > config_.max_download) refused = "the update download is too large";
    return refused.has_value();
  };
  // Progress goes out at most once per kProgressInterval, with the bytes received since the last.
  std::uint64_t unreported = 0;
  auto last_report = std::chrono::steady_clock::now();
  const net::StreamHandler handler{
      .on_start =
          [&](long status, std::optional<std::uint64_t> length) {
            if (status != 200) {
              refused = "the update download failed: status " + std::to_string(status);
              return false;
            }
            // A declared length over the limit stops the download before any byte arrives. Without
            // a declared length, on_data enforces the limit piece by piece.
            if (length && too_long(*length)) return false;
            report({.kind = DownloadEvent::Kind::Started, .content_length = length});
            last_report = std::chrono::steady_clock::now();
            return true;
          },
      .on_data =
          [&](std::string_view piece) {
            // The bytes already written plus this piece are tested, so with a limit of 100 and 90
            // bytes written, a 20-byte piece is refused before it is written.
            if (too_long(file->size() + piece.size())) return false;
            const auto written =
                file->write({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
            if (!written) {
              refused = "the update download failed: " + written.error();
              return false;
            }
            unreported += piece.size();
            const auto now = std::chrono::steady_clock::now();
            if (now - last_report >= kProgressInterval) {
              report({.kind = DownloadEvent::Kind::Progress, .chunk_length = unreported});
              unreported = 0;
              last_report = now;
            }
            return true;
          },
  };
  const auto done =
      net::get_stream(release->url, config_.download_limits, handler, std::move(stop));
  // A reason set by a handler is reported in preference to whatever get_stream returns.
  if (refused) return std::unexpected(*refused);
  if (!done) return std::unexpected("the update download failed: " + done.error());
  // Sends the bytes left since the last Progress event, so the chunk lengths add up to the bytes
  // written.
  if (unreported > 0) report({.kind = DownloadEvent::Kind::Progress, .chunk_length = unreported});
  report({.kind = DownloadEvent::Kind::Finished});

  // The written file is verified from disk, and it is installed only when its signature matches.
  if (const auto valid = verify_file(file->path(), release->signature, *key); !valid) {
    return std::unexpected("the update was not installed: " + valid.error());
  }
  if (const auto installed = file->install(); !installed) {
    return std::unexpected("the update was not installed: " + installed.error());
  }
  // pending_ is cleared only after a successful install, so a failed attempt can be repeated with
  // the same release.
  std::lock_guard lock(mutex_);
  pending_.reset();
  return {};
}

}  // namespace updater
