/*
 * Parses semantic versions with an optional leading 'v', such as "v1.2.3-rc.1+build.5", and orders
 * them. Build metadata after '+' is validated and then dropped. Pre-release identifiers after '-'
 * are kept, and major.minor.patch must be three numbers without leading zeros. compare ranks the
 * three numbers first, then puts a version with no pre-release above one that has one, then
 * compares identifiers in turn.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace updater {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A number without leading zeros that fits 64 bits.
bool read_number(std::string_view text, std::uint64_t& out) {
  // "0" is accepted and "01" rejected; from_chars reports an out-of-range error for values above
  // 2^64-1.
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// Always returns at least one part: "" gives one empty part and "1..2" gives an empty middle part,
// and callers reject both.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    // Without leading zeros, length decides first, so "9" ranks below "10".
    if (a.size() != b.size()) return a.size() <=> b.size();  // no leading zeros: longer is larger
    return a.compare(b) <=> 0;
  }
  // A numeric identifier ranks below any identifier that has other characters.
  if (a_number != b_number)
    return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  // Plain byte order, so "RC" ranks below "alpha".
  return a.compare(b) <=> 0;
}

}  // namespace

std::expected<Version, std::string> parse_version(std::string_view text) {
  const std::string error = "not a version: \"" + std::string(text) + "\"";
  if (text.starts_with('v')) text.remove_prefix(1);
  // '+' is looked for first, so "1.0.0+a-b" keeps "a-b" as build metadata instead of taking it for
  // a pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.')) {
      if (!is_identifier(part)) return std::unexpected(error);
    }
    text = text.substr(0, plus);
  }
  Version version;
  // Only the first '-' splits, so "1.0.0-rc-1" has the single pre-release identifier "rc-1".
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      // Numeric pre-release identifiers may not have leading zeros, while build identifiers above
      // may.
      if (!is_identifier(part) || (all_digits(part) && part.size() > 1 && part[0] == '0')) {
        return std::unexpected(error);
      }
      version.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3 || !read_number(numbers[0], version.major) ||
      !read_number(numbers[1], version.minor) || !read_number(numbers[2], version.patch)) {
    return std::unexpected(error);
  }
  return version;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const auto common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) {
      return order;
    }
  }
  // When all shared identifiers are equal, the longer list ranks higher: 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace updater
