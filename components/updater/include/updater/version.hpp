#pragma once

// Release versions in the semantic-versioning style: MAJOR.MINOR.PATCH, optionally "-" and dot-
// separated pre-release identifiers, optionally "+" and build metadata (ignored when comparing).
// A leading "v" is accepted.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // empty for a release
};

std::expected<Version, std::string> parse_version(std::string_view text);

// Precedence: numbers first; a pre-release comes before its release; pre-release identifiers
// compare one by one, numbers numerically and below words, words by their bytes, a shorter list
// first when all its identifiers are equal.
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace updater
