#include "replay_lines.hpp"

#include <chrono>
#include <cmath>

namespace telemetry {

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

bool has_non_finite_value(std::string_view line) {
  constexpr std::string_view blanks = " \t\r\n";
  for (std::size_t at = line.find("null"); at != std::string_view::npos;
       at = line.find("null", at + 4)) {
    const std::size_t colon = line.find_last_not_of(blanks, at == 0 ? 0 : at - 1);
    if (at == 0 || colon == std::string_view::npos || line[colon] != ':') continue;
    const std::size_t key_end = line.find_last_not_of(blanks, colon == 0 ? 0 : colon - 1);
    if (colon == 0 || key_end == std::string_view::npos || line[key_end] != '"') continue;
    const std::size_t key_begin = line.rfind('"', key_end == 0 ? 0 : key_end - 1);
    if (key_begin == std::string_view::npos) continue;
    if (line.substr(key_begin + 1, key_end - key_begin - 1) != "gear") return true;
  }
  return false;
}

Clock::duration replay_pace(double ms_since_last_update) {
  const double microseconds = ms_since_last_update * 1000.0;
  if (!(microseconds > 0)) return Clock::duration::zero();
  using Micros = std::chrono::duration<double, std::micro>;
  if (microseconds >= std::chrono::duration_cast<Micros>(longest_replay_pace).count()) {
    return longest_replay_pace;
  }
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::microseconds(static_cast<std::int64_t>(microseconds)));
}

}  // namespace telemetry
