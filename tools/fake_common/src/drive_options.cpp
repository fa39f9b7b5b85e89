/*
 * Matches one flag by its exact name and reads its value, refusing unknown flags and values out of
 * range so that the caller's whole parse fails.
 */
#include "fake_common/drive_options.hpp"

#include "fake_common/parse_number.hpp"

namespace fake_common {

bool take_drive_flag(std::string_view flag, std::string_view value, DriveOptions& options) {
  if (flag == "--drive") {
    options.steady = value == "steady";
    return value == "lap" || value == "steady";
  }
  if (flag == "--recording") {
    options.recording = value;
    return true;
  }
  // Zero is refused for --rate, whose value becomes the loop period 1/rate, and for --steps, while
  // --seconds 0 stays valid and means "until stopped".
  if (flag == "--rate") return parse_number(value, options.rate) && options.rate > 0;
  if (flag == "--seconds") return parse_number(value, options.seconds) && options.seconds >= 0;
  if (flag == "--steps") return parse_number(value, options.steps) && options.steps > 0;
  return false;
}

}  // namespace fake_common
