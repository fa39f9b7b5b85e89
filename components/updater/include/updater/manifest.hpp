#pragma once

// The update manifest served at the update address:
//   {"version": "0.5.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}, ...}}
// "notes" and "pub_date" may be missing; a platform's signature is the minisign signature of its
// file (the signature file's text or its base64). Other keys are ignored.

#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace updater {

struct PlatformFile {
  std::string url;
  std::string signature;
};

struct Manifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::map<std::string, PlatformFile, std::less<>> platforms;
};

std::expected<Manifest, std::string> read_manifest(std::string_view text);

}  // namespace updater
