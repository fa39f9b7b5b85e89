#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace shell_gtk {

// One file of an embedded front end, stored Brotli-compressed under its path ("/index.html",
// "/assets/index-1a2b.js").
struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed
};

// A table of embedded files, sorted by path (the build's generator writes it so).
using AssetTable = std::span<const EmbeddedFile>;

struct Asset {
  std::string path;  // the table's path that answered
  std::string mime_type;
  std::string content;
};

enum class AssetError { NotFound, Refused, Corrupt };

// The MIME type served for a path, by its extension ("application/octet-stream" when unknown).
// Module scripts get "text/javascript".
std::string_view mime_type_for(std::string_view path);

// Answers a request path of the front end's origin (query and fragment already removed): the file
// under that path; "/index.html" for "/" and for unknown paths without an extension (the page's
// own routes); NotFound for an unknown path with an extension; Refused for a path with a ".."
// segment, a backslash or a NUL.
std::expected<Asset, AssetError> find_asset(AssetTable table, std::string_view request_path);

}  // namespace shell_gtk
