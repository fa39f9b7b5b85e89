#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fake_common {

// The options of the fake games that play a drive: which drive, how often it is shown, for how
// long, and whether the step mode replaces it.
struct DriveOptions {
  // `game_rate`: how often the game shows its drive unless told otherwise.
  explicit DriveOptions(double game_rate = 60) : rate(game_rate) {}

  bool steady = false;      // --drive lap|steady
  std::string recording;    // --recording FILE.jsonl.gz: played instead of the drive when given
  double rate;              // --rate HZ
  double seconds = 0;       // --seconds S; 0: until stopped
  std::uint32_t steps = 0;  // --steps N; 0: no step mode
};

// Takes one of the flags above into `options`; false when `flag` is none of them or `value` does
// not fit it.
bool take_drive_flag(std::string_view flag, std::string_view value, DriveOptions& options);

}  // namespace fake_common
