/*
 * Maps request paths to embedded files and decompresses them. find_asset refuses unsafe paths and
 * adds a missing leading "/". It then binary-searches the sorted table, falling back to
 * "/index.html" for paths without an extension, and Brotli-decodes into a buffer of the recorded
 * size. mime_type_for picks the type from the lower-cased extension.
 */
#include "shell_gtk/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace shell_gtk {
namespace {

constexpr std::string_view kIndex = "/index.html";

constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kMimeTypes{{
    {".html", "text/html"},        {".htm", "text/html"},     {".js", "text/javascript"},
    {".mjs", "text/javascript"},   {".css", "text/css"},      {".json", "application/json"},
    {".map", "application/json"},  {".svg", "image/svg+xml"}, {".png", "image/png"},
    {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},   {".gif", "image/gif"},
    {".webp", "image/webp"},       {".avif", "image/avif"},   {".ico", "image/x-icon"},
    {".woff", "font/woff"},        {".woff2", "font/woff2"},  {".ttf", "font/ttf"},
    {".otf", "font/otf"},          {".mp4", "video/mp4"},     {".webm", "video/webm"},
    {".wasm", "application/wasm"}, {".txt", "text/plain"},    {".md", "text/markdown"},
}};

// The extension of the last path segment, with its dot; empty when it has none.
std::string_view extension_of(std::string_view path) {
  // When there is no "/", rfind gives npos and npos + 1 wraps to 0, so the whole path is the
  // segment.
  const auto segment = path.substr(path.rfind('/') + 1);
  const auto dot = segment.rfind('.');
  // A leading dot is no extension, so "/.env" counts as a route and may fall back to the index.
  if (dot == std::string_view::npos || dot == 0) return {};
  return segment.substr(dot);
}

bool is_unsafe(std::string_view path) {
  if (path.find('\\') != std::string_view::npos) return true;
  if (path.find('\0') != std::string_view::npos) return true;
  // Looping while start <= size also checks the last segment: "/a/../b" splits into "", "a", "..",
  // "b" and is refused, while "/a..b" is a single segment and passes.
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

const EmbeddedFile* lookup(AssetTable table, std::string_view path) {
  // lower_bound needs the table sorted by byte-wise path order; with any other order, files are
  // silently missed.
  const auto found = std::lower_bound(
      table.begin(), table.end(), path,
      [](const EmbeddedFile& file, std::string_view wanted) { return file.path < wanted; });
  if (found == table.end() || found->path != path) return nullptr;
  return &*found;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  std::string extension(extension_of(path));
  // "/LOGO.PNG" gives ".png" and so "image/png".
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kMimeTypes) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

std::expected<Asset, AssetError> find_asset(AssetTable table, std::string_view request_path) {
  if (is_unsafe(request_path)) return std::unexpected(AssetError::Refused);
  std::string path(request_path);
  // "index.html" becomes "/index.html", and an empty path becomes "/".
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  const EmbeddedFile* file = lookup(table, path);
  // "/settings" has no extension and gets the index; a missing "/app.js" has one and becomes
  // NotFound.
  if (file == nullptr && (path == "/" || extension_of(path).empty())) {
    file = lookup(table, kIndex);
  }
  if (file == nullptr) return std::unexpected(AssetError::NotFound);

  // The path and type come from the file that answered, so a route that falls back reports
  // "/index.html" and "text/html".
  Asset asset{std::string(file->path), std::string(mime_type_for(file->path)), {}};
  asset.content.resize(file->size);
  // The size goes in as the buffer's capacity and comes back as the decoded length; output that
  // decodes but comes out shorter still counts as Corrupt.
  std::size_t decoded_size = file->size;
  const auto result =
      BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(), &decoded_size,
                              reinterpret_cast<std::uint8_t*>(asset.content.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file->size) {
    return std::unexpected(AssetError::Corrupt);
  }
  return asset;
}

}  // namespace shell_gtk
