/*
 * Tests embedded-asset lookup and MIME typing on the fixture table: which path answers a request,
 * with which type and content, when lookup fails, and why (NotFound, Refused or Corrupt).
 */
#include <gtest/gtest.h>

#include <string>

#include "shell_gtk/assets.hpp"

namespace shell_gtk::testing {
// Declared here so the test can call the fixture table's builder.
AssetTable fixture_front_end();
}

namespace shell_gtk {
namespace {

TEST(AssetLookup, AnswersTheEmbeddedFilesWithTheirTypesAndFallsBackToTheIndex) {
  // An empty `served` means the lookup must fail with `error`, which defaults to NotFound.
  struct Case {
    std::string request;
    std::string served;  // the table's path that answers; empty: refused or missing
    std::string mime_type;
    AssetError error = AssetError::NotFound;
  };
  // Rules shown: empty and "/" map to the index; a path with no extension is a page route and gets
  // the index; a missing file with an extension is NotFound. Any ".." segment, including one
  // separated by backslashes, is Refused even when it would land inside the table.
  const Case cases[] = {
      {"/index.html", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/assets/app.js", "/assets/app.js", "text/javascript"},
      {"/assets/style.css", "/assets/style.css", "text/css"},
      {"/images/logo.svg", "/images/logo.svg", "image/svg+xml"},
      {"/docs/read me.txt", "/docs/read me.txt", "text/plain"},
      // Routes of the page: no extension, so the page itself answers.
      {"/settings/shortcuts", "/index.html", "text/html"},
      {"/presets", "/index.html", "text/html"},
      // A missing file with an extension is missing, not the page.
      {"/assets/missing.js", "", "", AssetError::NotFound},
      {"/favicon.ico", "", "", AssetError::NotFound},
      // Paths that try to leave the front end.
      {"/../etc/passwd", "", "", AssetError::Refused},
      {"/assets/../index.html", "", "", AssetError::Refused},
      {"/..", "", "", AssetError::Refused},
      {"..", "", "", AssetError::Refused},
      {"/assets\\..\\index.html", "", "", AssetError::Refused},
  };
  const AssetTable table = testing::fixture_front_end();
  for (const auto& c : cases) {
    // Labels any failure with the request that caused it.
    SCOPED_TRACE(c.request);
    const auto asset = find_asset(table, c.request);
    if (c.served.empty()) {
      ASSERT_FALSE(asset.has_value());
      EXPECT_EQ(asset.error(), c.error);
    } else {
      ASSERT_TRUE(asset.has_value());
      EXPECT_EQ(asset->path, c.served);
      EXPECT_EQ(asset->mime_type, c.mime_type);
    }
  }
}

TEST(AssetLookup, ContentComesBackExactlyAsItWasEmbedded) {
  // Content is compared byte for byte, including the trailing newline.
  const auto asset = find_asset(testing::fixture_front_end(), "/docs/read me.txt");
  ASSERT_TRUE(asset.has_value());
  EXPECT_EQ(asset->content, "A file whose name has a space.\n");
  const auto page = find_asset(testing::fixture_front_end(), "/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->content.starts_with("<!doctype html>"));
}

TEST(AssetLookup, EmptyTableHasNothingNotEvenTheIndex) {
  // Without a table, the index fallback has nothing to fall back to.
  EXPECT_EQ(find_asset({}, "/").error(), AssetError::NotFound);
  EXPECT_EQ(find_asset({}, "/index.html").error(), AssetError::NotFound);
}

TEST(AssetLookup, DamagedDataIsReportedNotServed) {
  static const std::uint8_t kGarbage[] = {0xff, 0xff, 0xff, 0xff};
  // An entry whose embedded bytes cannot be read back must give Corrupt, not be served or reported
  // as missing.
  const EmbeddedFile files[] = {{"/index.html", kGarbage, 100}};
  EXPECT_EQ(find_asset(files, "/index.html").error(), AssetError::Corrupt);
}

TEST(MimeTypes, ByExtensionCaseInsensitive) {
  // The type comes from the extension of the last path segment, compared without regard to case. A
  // dot that is only in a directory name ("/dir.d/file") counts as no extension, and both that and
  // an unknown extension give application/octet-stream.
  const std::pair<std::string, std::string> cases[] = {
      {"/a.js", "text/javascript"},
      {"/a.mjs", "text/javascript"},
      {"/a.JS", "text/javascript"},
      {"/a.html", "text/html"},
      {"/a.json", "application/json"},
      {"/a.woff2", "font/woff2"},
      {"/a.png", "image/png"},
      {"/a.webp", "image/webp"},
      {"/v/bg.mp4", "video/mp4"},
      {"/a.unknown", "application/octet-stream"},
      {"/noext", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for(path), type) << path;
}

}  // namespace
}  // namespace shell_gtk
