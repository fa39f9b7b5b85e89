/*
 * Checks that one file name can be created as a file on both Windows and POSIX, and separately
 * checks that text is well-formed UTF-8. check_file_name tests in a fixed order: empty, too long,
 * forbidden bytes, dot runs, the last character, then reserved device names. It stops at the first
 * failure and returns a text quoting the name and the reason. Bytes from 0x80 up pass the
 * character tests, so names in any script are accepted.
 */
#include "platform/file_name.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace platform {
namespace {

// Windows opens a device, not a file, under these names; it counts the superscript digits (here
// in UTF-8) as digits too.
constexpr std::string_view reserved_device_names[] = {
    "CON",  "PRN",         "AUX",         "NUL",         "CONIN$",      "CONOUT$", "COM0",
    "COM1", "COM2",        "COM3",        "COM4",        "COM5",        "COM6",    "COM7",
    "COM8", "COM9",        "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT0",    "LPT1",
    "LPT2", "LPT3",        "LPT4",        "LPT5",        "LPT6",        "LPT7",    "LPT8",
    "LPT9", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3",
};

// The cast to unsigned char keeps bytes from 0x80 from reaching toupper as negative values.
// Uppercasing lets the device lookup ignore case, so "nul" matches "NUL".
std::string upper_ascii(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A device name stays reserved with any extension ("nul.json") and with trailing spaces.
bool is_reserved_device_name(std::string_view name) {
  // The base ends at the first dot, so "con.tar.gz" is checked as "con". With no dot, find gives
  // npos and the whole name is kept. Trailing spaces are then dropped: "NUL .txt" becomes "NUL".
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string upper = upper_ascii(base);
  return std::ranges::find(reserved_device_names, upper) != std::end(reserved_device_names);
}

// Callers pass the whole name, or a cut of it when it is too long.
std::unexpected<std::string> refuse(std::string_view name, std::string_view why) {
  return std::unexpected("Invalid name \"" + std::string(name) + "\": " + std::string(why));
}

}  // namespace

std::expected<void, std::string> check_file_name(std::string_view name) {
  if (name.empty()) return std::unexpected(std::string("Invalid name: the name is empty"));
  // name[cut] exists because the name is longer than the limit. For example, if that byte is a
  // continuation byte (10xxxxxx), cut steps back to the lead byte of its character.
  if (name.size() > max_file_name_length) {
    // The quoted start ends before a whole character, never inside one.
    std::size_t cut = max_file_name_length;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return refuse(name.substr(0, cut), "it is longer than " + std::to_string(max_file_name_length) +
                                           " bytes of UTF-8 text");
  }
  // Every byte is tested, so a name is refused for the first forbidden byte in it. 0x7f counts as
  // a control character along with the bytes below 0x20.
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return refuse(name, "it contains a control character");
    if (c == '/' || c == '\\') return refuse(name, "it contains a path separator");
    if (c == ':') return refuse(name, "it contains a colon");
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return refuse(name, "it contains a character that file names cannot hold");
    }
  }
  // Any run of two dots is refused, even inside "a..b". Single dots, as in "a.b", pass.
  if (name == "." || name.find("..") != std::string_view::npos) {
    return refuse(name, "it contains \"..\"");
  }
  // The name is not empty here, so back() is defined.
  if (name.back() == '.' || name.back() == ' ') {
    return refuse(name, "it ends with a dot or a space");
  }
  if (is_reserved_device_name(name)) return refuse(name, "it is a reserved device name");
  return {};
}

// An empty text is valid. For example, "\xE0\x80\x80" decodes to 0, below the three-byte minimum
// 0x800, so the overlong form is refused.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off at the end of the text is refused before any of its bytes are read.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Surrogate values and values past 0x10FFFF are refused even when correctly encoded.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace platform
