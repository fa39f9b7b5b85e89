/*
 * Parses an update manifest's JSON text into a Manifest without throwing. It needs a text
 * "version" and optional "notes" and "pub_date" texts that default to empty. It also needs a
 * "platforms" object whose every entry gives "url" and "signature" texts. The first problem found
 * ends parsing with a message that names it.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

namespace updater {
namespace {

// The text at `key` of `object`: "" when absent and `optional`; none when of another type.
std::optional<std::string> text_at(const nlohmann::json& object, const char* key, bool optional) {
  const auto found = object.find(key);
  if (found == object.end()) return optional ? std::optional<std::string>("") : std::nullopt;
  if (!found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::expected<Manifest, std::string> read_manifest(std::string_view text) {
  // The false argument turns parse exceptions off, so malformed JSON comes back as a discarded
  // value and is rejected just below.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected("not a JSON object");
  const auto version = text_at(json, "version", false);
  const auto notes = text_at(json, "notes", true);
  const auto pub_date = text_at(json, "pub_date", true);
  if (!version) return std::unexpected("no text \"version\"");
  if (!notes || !pub_date) return std::unexpected("\"notes\" and \"pub_date\" must be texts");
  const auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) {
    return std::unexpected("no object \"platforms\"");
  }
  Manifest manifest{.version = *version, .notes = *notes, .pub_date = *pub_date, .platforms = {}};
  // Platform names are taken from the JSON keys as they are. An entry that is not an object is
  // reported in the same way as one that lacks its texts.
  for (const auto& [name, entry] : platforms->items()) {
    const auto url = entry.is_object() ? text_at(entry, "url", false) : std::nullopt;
    const auto signature = entry.is_object() ? text_at(entry, "signature", false) : std::nullopt;
    if (!url || !signature) {
      return std::unexpected("platform \"" + name + "\" needs texts \"url\" and \"signature\"");
    }
    manifest.platforms.emplace(name, PlatformFile{*url, *signature});
  }
  return manifest;
}

}  // namespace updater
