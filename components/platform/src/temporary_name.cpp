/*
 * Builds the name of a hidden temporary file beside a target, and recognizes such names. The
 * target's file name is shortened so that the leading dot, the kept name and ".tmp-" with the
 * decimal suffix together fit in max_name_units. The cut is moved back so that it never splits a
 * character in the system's native name encoding.
 */
#include "temporary_name.hpp"

#include <cstdint>
#include <string>
#include <type_traits>

namespace platform {
namespace {

using Native = std::filesystem::path::string_type;

// Whether a name cut just before `unit` would split a character: a UTF-8 continuation byte, or
// the second half of a UTF-16 surrogate pair.
bool continues_a_character(Native::value_type unit) {
  // Byte names are UTF-8, where every byte of the form 10xxxxxx continues the character before it.
  if constexpr (sizeof(unit) == 1) {
    return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
  } else {
    const auto code =
        static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Native::value_type>>(unit));
    // Wide names are UTF-16, where 0xDC00 to 0xDFFF is the second half of a surrogate pair.
    return code >= 0xDC00 && code <= 0xDFFF;
  }
}

Native ascii(const std::string& text) { return Native(text.begin(), text.end()); }

}  // namespace

std::filesystem::path temporary_beside(const std::filesystem::path& target, std::uint64_t suffix) {
  const Native ending = ascii(".tmp-" + std::to_string(suffix));
  Native name = target.filename().native();
  // The one unit kept back is the leading dot. With suffix 7 the ending ".tmp-7" has six units, so
  // room is 255 - 1 - 6 = 248 and the whole name is at most 1 + 248 + 6 = 255 units.
  const std::size_t room = max_name_units - 1 - ending.size();
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && continues_a_character(name[cut])) --cut;
    name.resize(cut);
  }
  return target.parent_path() / (ascii(".") + name + ending);
}

bool is_temporary_name(std::string_view name) {
  constexpr std::string_view ending = ".tmp-";
  constexpr std::size_t max_digits = 20;  // 18446744073709551615
  const auto at = name.rfind(ending);
  // rfind takes the last ".tmp-", so ".a.tmp-1.tmp-42" is tested on "42".
  if (!name.starts_with('.') || at == std::string_view::npos) return false;
  const std::string_view digits = name.substr(at + ending.size());
  return !digits.empty() && digits.size() <= max_digits &&
         digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace platform
