/*
 * Strips one optional "Local\" prefix and checks what is left; each error text quotes the name as
 * it was given.
 */
#include "object_name.hpp"

namespace platform {

namespace {
constexpr std::string_view local_prefix = "Local\\";
constexpr std::size_t max_name_length = 200;
}  // namespace

std::expected<std::string, std::string> object_base_name(std::string_view name) {
  std::string_view base = name;
  // Only one prefix is removed: "Local\Local\x" keeps a backslash and is refused.
  if (base.starts_with(local_prefix)) base.remove_prefix(local_prefix.size());
  if (base.empty()) return std::unexpected("object name is empty: \"" + std::string(name) + "\"");
  if (base.size() > max_name_length) {
    return std::unexpected("object name is too long: \"" + std::string(name) + "\"");
  }
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  if (base.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return std::unexpected("object name holds a separator or NUL: \"" + std::string(name) + "\"");
  }
  return std::string(base);
}

}  // namespace platform
