/*
 * Finds and reads the F1 24 settings XML and turns its udp element into a Settings value.
 * read_f1_24_settings builds the path under the documents folder and refuses a path whose native
 * form fails is_unicode. read_f1_24_settings_file then reads the file with a size cap and hands
 * the text to parse_f1_24_settings. Failures come back as a SettingsError whose kind names the
 * failing step, with any validation error nested inside. display_text and debug_text render errors
 * and settings for logs.
 */
#include "gaugelet/f1_24_settings.hpp"

#include <fmt/format.h>

#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "platform/documents.hpp"
#include "platform/read_file.hpp"

namespace gaugelet::f1_24 {
namespace {

using Kind = SettingsValidationError::Kind;

// An optional "+" followed by decimal digits only, without overflow.
template <typename T>
std::optional<T> parse_unsigned(std::string_view text) {
  // Only a single leading '+' and decimal digits are allowed: "+80" gives 80, while "+", "", "-1"
  // and " 80" give nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Overflow is checked after every digit: for uint16_t, "65535" passes and "65536" fails at its
    // last digit.
    if (value > std::numeric_limits<T>::max()) return std::nullopt;
  }
  return static_cast<T>(value);
}

SettingsError io_error(std::string text) {
  return SettingsError{SettingsError::Kind::IoError, std::move(text), {}};
}
SettingsError error_of_kind(SettingsError::Kind kind) { return SettingsError{kind, {}, {}}; }

SettingsValidationError missing(std::string field) {
  return {Kind::MissingField, std::move(field)};
}
SettingsValidationError invalid(std::string field) {
  return {Kind::InvalidFormat, std::move(field)};
}

// Whether the path's native form is valid UTF-8 (POSIX) or valid UTF-16 (Windows).
bool is_unicode(const std::filesystem::path& path) {
  const auto& text = path.native();
  std::size_t i = 0;
  if constexpr (sizeof(std::filesystem::path::value_type) == 1) {
    while (i < text.size()) {
      const auto lead = static_cast<unsigned char>(text[i]);
      // The high bits of the lead byte give the sequence length; a stray continuation byte
      // (10xxxxxx) or a lead for five or more bytes gives 0 and fails.
      const std::size_t length = lead < 0x80           ? 1
                                 : (lead >> 5) == 0x6  ? 2
                                 : (lead >> 4) == 0xE  ? 3
                                 : (lead >> 3) == 0x1E ? 4
                                                       : 0;
      // A sequence cut off by the end of the string also fails, and every following byte must have
      // the form 10xxxxxx.
      if (length == 0 || i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      }
      i += length;
    }
  } else {
    while (i < text.size()) {
      const auto unit = static_cast<std::uint16_t>(text[i]);
      // A low surrogate standing alone fails; a high surrogate must be followed directly by a low
      // one, and the pair is stepped over together.
      if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (i + 1 >= text.size()) return false;
        const auto next = static_cast<std::uint16_t>(text[i + 1]);
        if (next < 0xDC00 || next > 0xDFFF) return false;
        ++i;
      }
      ++i;
    }
  }
  return true;
}

std::string optional_text(const std::optional<std::string>& text) {
  // An empty optional renders as None; otherwise the text goes inside Some(...), quoted by
  // debug_quoted.
  return text ? "Some(" + json::debug_quoted(*text) + ")" : "None";
}

}  // namespace

std::expected<Settings, SettingsValidationError> parse_f1_24_settings(std::string_view xml) {
  pugi::xml_document document;
  // load_buffer takes an explicit length, so the text need not end in a zero byte; a failure
  // reports pugixml's description and the byte offset.
  const auto parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    return std::unexpected(SettingsValidationError{
        Kind::ParseError, fmt::format("{} at offset {}", parsed.description(), parsed.offset)});
  }
  // The first element named udp anywhere in the document is used, not only one at the top level.
  const pugi::xml_node udp = document.find_node([](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), "udp") == 0;
  });
  if (!udp) return std::unexpected(missing("udp"));

  Settings settings;
  // The address is never read from the file; it is always the IPv4 any address.
  settings.ip = asio::ip::address_v4::any();

  // Attributes are checked in the order enabled, port, sendRate, so only the first missing or bad
  // one is reported.
  const pugi::xml_attribute enabled = udp.attribute("enabled");
  if (!enabled) return std::unexpected(missing("enabled"));
  const std::string_view enabled_text = enabled.value();
  // Only the exact lower-case words are accepted; "True" or "1" is InvalidFormat.
  if (enabled_text != "true" && enabled_text != "false") return std::unexpected(invalid("enabled"));
  settings.enabled = enabled_text == "true";

  const pugi::xml_attribute port = udp.attribute("port");
  if (!port) return std::unexpected(missing("port"));
  const auto port_value = parse_unsigned<std::uint16_t>(port.value());
  if (!port_value) return std::unexpected(invalid("port"));
  settings.port = *port_value;

  const pugi::xml_attribute send_rate = udp.attribute("sendRate");
  // The error names the field send_rate, although the attribute itself is sendRate.
  if (!send_rate) return std::unexpected(missing("send_rate"));
  const auto rate_value = parse_unsigned<std::uint32_t>(send_rate.value());
  if (!rate_value) return std::unexpected(invalid("send_rate"));
  settings.send_rate = *rate_value;

  // format and access are optional and kept verbatim when present.
  if (const auto format = udp.attribute("format")) settings.format = format.value();
  if (const auto access = udp.attribute("access")) settings.access = access.value();
  return settings;
}

std::expected<Settings, SettingsError> read_f1_24_settings_file(const std::filesystem::path& file) {
  // Read like the program's own data files: a FIFO put in its place would hold the polling thread
  // for good, a link to a device or a huge file would fill the memory.
  const auto content = platform::read_regular_file(file, max_settings_file_size);
  if (!content) return std::unexpected(io_error(content.error().message));
  auto settings = parse_f1_24_settings(*content);
  if (!settings) {
    return std::unexpected(
        SettingsError{SettingsError::Kind::ValidationError, {}, std::move(settings.error())});
  }
  // Each successful read is logged at debug level through debug_text.
  logging::targets::gaugelet_f1_24_settings->debug("F1 Tele: {}", debug_text(*settings));
  return *settings;
}

std::expected<Settings, SettingsError> read_f1_24_settings() {
  const auto documents = platform::documents_folder();
  if (!documents) {
    return std::unexpected(error_of_kind(SettingsError::Kind::MissingDocumentsFolder));
  }
  const std::filesystem::path file = *documents / settings_relative_path;
  // A failing path is refused as InvalidPath before any read is attempted.
  if (!is_unicode(file)) {
    return std::unexpected(error_of_kind(SettingsError::Kind::InvalidPath));
  }
  return read_f1_24_settings_file(file);
}

std::string debug_text(const Settings& s) {
  return fmt::format(
      "Settings {{ enabled: {}, ip: {}, port: {}, send_rate: {}, format: {}, access: {} }}",
      s.enabled, s.ip.to_string(), s.port, s.send_rate, optional_text(s.format),
      optional_text(s.access));
}

std::string debug_text(const SettingsValidationError& error) {
  // Any kind other than ParseError or MissingField is named InvalidFormat.
  const char* name = error.kind == Kind::ParseError     ? "ParseError"
                     : error.kind == Kind::MissingField ? "MissingField"
                                                        : "InvalidFormat";
  return fmt::format("{}({})", name, json::debug_quoted(error.text));
}

std::string display_text(const SettingsError& error) {
  switch (error.kind) {
    case SettingsError::Kind::MissingDocumentsFolder:
      return "Missing documents Folder";
    case SettingsError::Kind::InvalidPath:
      return "Invalid Path";
    case SettingsError::Kind::IoError:
      // IoError and ValidationError append their detail after the kind's name; a missing port, for
      // example, yields "ValidationError MissingField(" followed by the quoted field name.
      return "IoError " + error.io_text;
    case SettingsError::Kind::ValidationError:
      return "ValidationError " + debug_text(error.validation);
  }
  return {};
}

}  // namespace gaugelet::f1_24
