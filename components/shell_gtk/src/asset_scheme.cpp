/*
 * Serves the embedded front end to WebKit under the custom scheme. register_asset_scheme gives
 * WebKit a heap SchemeState holding the table and the policy text, which the destroy callback it
 * passes deletes. serve runs for each request: it checks the origin, unescapes the path, looks it
 * up with find_asset, and answers either with the decompressed file and its headers or with a GIO
 * error.
 */
#include "asset_scheme.hpp"

#include <memory>
#include <string>
#include <utility>

#include "json/quoted.hpp"
#include "logging/targets.hpp"
#include "shell_gtk/bridge_protocol.hpp"

namespace shell_gtk {
namespace {

struct SchemeState {
  AssetTable assets;
  std::string policy;
};

void fail(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, code, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Each refusal below calls fail and returns at once, so every request is finished exactly once.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<const SchemeState*>(data);
  logging::Target& log = logging::targets::shell_assets;
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (origin_of(uri) != kAssetOrigin) {
    log->warn("refused {}: not the front end's origin", json::debug_excerpt(uri));
    fail(request, G_IO_ERROR_PERMISSION_DENIED, "not the front end's origin");
    return;
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // Unescaping comes before find_asset, so an encoded ".." segment is decoded first and then
  // caught by its segment check. A missing path is taken as "/", and a null result from unescaping
  // is refused as malformed.
  std::unique_ptr<char, decltype(&g_free)> path(
      g_uri_unescape_string(raw_path != nullptr ? raw_path : "/", nullptr), g_free);
  if (!path) {
    log->warn("refused {}: malformed path", json::debug_excerpt(uri));
    fail(request, G_IO_ERROR_INVALID_ARGUMENT, "malformed path");
    return;
  }
  // The switch handles all three errors, and each case returns.
  auto asset = find_asset(state->assets, path.get());
  if (!asset) {
    switch (asset.error()) {
      case AssetError::Refused:
        log->warn("refused {}: path leaves the front end", json::debug_excerpt(uri));
        fail(request, G_IO_ERROR_PERMISSION_DENIED, "path leaves the front end");
        return;
      case AssetError::NotFound:
        log->debug("not found: {}", json::debug_excerpt(uri));
        fail(request, G_IO_ERROR_NOT_FOUND, "not found");
        return;
      case AssetError::Corrupt:
        log->error("embedded file {} does not decompress", path.get());
        fail(request, G_IO_ERROR_FAILED, "embedded file is damaged");
        return;
    }
  }
  // The content is moved onto the heap and owned by the GBytes, whose free function deletes it. It
  // is not copied, and it lives as long as the stream reads from it.
  auto* content = new std::string(std::move(asset->content));
  GBytes* bytes = g_bytes_new_with_free_func(
      content->data(), content->size(), [](gpointer s) { delete static_cast<std::string*>(s); },
      content);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->mime_type.c_str());
  // The policy was built once at registration from update_server, so every answer carries the same
  // text.
  soup_message_headers_append(headers, "Content-Security-Policy", state->policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These calls drop only this function's own references, after the response has been handed to
  // the request.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AssetTable assets,
                           const std::string& update_server) {
  // The table is only viewed here, not copied; the policy is computed once.
  auto* state = new SchemeState{assets, content_security_policy(update_server)};
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve, state, [](gpointer data) {
    delete static_cast<SchemeState*>(data);
  });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace shell_gtk
