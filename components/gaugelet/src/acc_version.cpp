/*
 * Parses a dotted version string into a SharedMemoryVersion and accepts it only when the major is
 * 1 and the minor is at least 8. The text is split at every '.', and parse_piece reads each piece
 * as an unsigned 16-bit number. The first two numbers are kept; any later pieces must still parse
 * but are otherwise ignored.
 */
#include <charconv>
#include <vector>

#include "gaugelet/acc_pages.hpp"

namespace gaugelet::acc {

namespace {

// Smallest minor accepted with major 1; the 1.8 lower bound in the error text mirrors it.
constexpr std::uint16_t lowest_minor = 8;

// An unsigned 16-bit decimal number: digits only, one optional leading '+'.
std::expected<std::uint16_t, std::string> parse_piece(std::string_view piece) {
  // from_chars refuses a sign for unsigned types, so the '+' is stripped here; a lone "+" then
  // fails the empty check.
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::unexpected("cannot parse integer from empty string");
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error == std::errc::result_out_of_range) {
    return std::unexpected("number too large to fit in target type");
  }
  // A partly consumed piece such as "8a" parses 8 but leaves end short, so it is refused as well.
  if (error != std::errc{} || end != piece.data() + piece.size()) {
    return std::unexpected("invalid digit found in string");
  }
  return value;
}

}  // namespace

std::expected<SharedMemoryVersion, std::string> check_shared_memory_version(std::string_view text) {
  std::vector<std::uint16_t> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // With no further dot, substr takes the rest of the text: "1.8.2" yields pieces 1, 8 and 2,
    // while "1." ends with an empty piece and fails.
    const std::string_view piece =
        text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    auto number = parse_piece(piece);
    if (!number) {
      return std::unexpected("Invalid shared memory version string: " + std::string(text) + " (" +
                             number.error() + ")");
    }
    numbers.push_back(*number);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A bare "1" parses cleanly but is refused here.
  if (numbers.size() < 2) {
    return std::unexpected("Shared memory version is missing minor version in: " +
                           std::string(text));
  }
  const SharedMemoryVersion version{numbers[0], numbers[1]};
  // For example "1.7" and "2.0" both fail here, while "1.8" and "1.65535" pass.
  if (version.major != 1 || version.minor < lowest_minor) {
    return std::unexpected("Expected shared memory major version in 1.8 - 1.65535 range, got " +
                           std::to_string(version.major) + "." + std::to_string(version.minor));
  }
  return version;
}

}  // namespace gaugelet::acc
