/*
 * Decides with libcurl's URL parser whether an address may be requested: it parses the address,
 * reads its scheme and host in lower case, and allows https to any host and http only to a
 * loopback host.
 */
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "net/http.hpp"

namespace net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Gives one part of the parsed address in lower case, or none when curl cannot give it; curl's
// copy is freed on return.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) return std::nullopt;
  std::unique_ptr<char, TextDeleter> owned(raw);
  std::string text(raw);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "localhost", [::1] or a dotted IPv4 address in 127.0.0.0/8.
bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  std::string_view rest(host);
  for (int index = 0; index < 4; ++index) {
    const auto end = index < 3 ? rest.find('.') : rest.size();
    if (end == std::string_view::npos || end == 0 || end > 3) return false;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(rest.data(), rest.data() + end, value);
    if (error != std::errc{} || stop != rest.data() + end || value > 255) return false;
    if (index == 0 && value != 127) return false;
    rest.remove_prefix(index < 3 ? end + 1 : end);
  }
  return rest.empty();
}

}  // namespace

std::expected<void, std::string> check_address(std::string_view url) {
  const std::string text(url);
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return std::unexpected("out of memory");
  // An embedded NUL is refused before curl sees the text, since c_str would cut the address there
  // and a shorter one would be checked.
  if (text.find('\0') != std::string::npos ||
      curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::unexpected("not a valid address");
  }
  const auto scheme = part(parsed.get(), CURLUPART_SCHEME);
  const auto host = part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::unexpected("not a valid address");
  if (*scheme == "https") return {};
  if (*scheme == "http" && is_loopback(*host)) return {};
  return std::unexpected("only https addresses are allowed");
}

}  // namespace net
