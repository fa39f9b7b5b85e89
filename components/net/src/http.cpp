/*
 * Runs each request on its own libcurl easy handle: perform checks the address, sets limits and
 * redirect rules, and streams the body to a StreamHandler, while collect wraps a handler that
 * gathers the body up to max_body for get and post_json. Transfer is what the write and progress
 * callbacks share with perform; its start reports status and announced length to the handler once,
 * before the first piece or after the transfer when the body was empty.
 */
#include "net/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {
namespace {

// curl_global_init runs once per process, before the first handle, on whichever thread asks first.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the curl callbacks share with `perform`.
struct Transfer {
  CURL* easy = nullptr;
  const StreamHandler* handler = nullptr;
  std::stop_token stop;
  bool started = false;
  bool refused = false;  // a handler callback returned false

  // Calls on_start on the first call only; later calls return true without asking again. A length
  // of -1 from curl means none was announced.
  bool start() {
    if (started) return true;
    started = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    refused = !handler->on_start(status, announced);
    return !refused;
  }
};

// Returning fewer bytes than curl handed over makes curl end the transfer with an error, so a
// refusal by either callback stops it; refused records that the handler caused it.
size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (!transfer.start()) return 0;
  if (!transfer.handler->on_data(std::string_view(data, bytes))) {
    transfer.refused = true;
    return 0;
  }
  return bytes;
}

// A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, so a stop request ends a
// blocking request at its next progress call.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

std::string failure(CURLcode code) {
  return std::string("request failed: ") + curl_easy_strerror(code);
}

// Runs one request; `post` is the body of a POST, or none for a GET.
std::expected<void, std::string> perform(std::string_view url, const Limits& limits,
                                         const StreamHandler& handler,
                                         std::optional<std::string_view> post,
                                         std::stop_token stop) {
  if (auto allowed = check_address(url); !allowed) return allowed;
  global_init_once();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return std::unexpected("request failed: no transfer handle");
  Transfer transfer{.easy = easy.get(), .handler = &handler, .stop = std::move(stop)};
  const std::string address(url);
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  // Only http and https at all, and redirects only to https, so a redirect cannot lead to plain
  // http past check_address.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "drevane");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
  // Fewer than 1 byte a second for `stall` seconds aborts; with stall 30, a server that sends
  // nothing for 30 seconds is given up on.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  std::unique_ptr<curl_slist, ListDeleter> headers;
  if (post) {
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    if (list) list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
    if (!list) return std::unexpected("request failed: out of memory");
    headers.reset(list);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    // POSTFIELDS keeps a pointer to the body rather than a copy; the caller's json outlives it
    // because curl_easy_perform blocks until the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, post->data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
  }
  const CURLcode code = curl_easy_perform(e);
  // A refusal is checked first because curl reports it as a write error, which would otherwise
  // read as a transport failure.
  if (transfer.refused) return std::unexpected("request ended by its receiver");
  if (code == CURLE_ABORTED_BY_CALLBACK) return std::unexpected("request stopped");
  if (code != CURLE_OK) return std::unexpected(failure(code));
  // An empty body never calls on_write, so on_start runs here once the transfer has succeeded; if
  // it already ran, this returns true.
  if (!transfer.start()) return std::unexpected("request ended by its receiver");
  return {};
}

std::expected<Response, std::string> collect(std::string_view url, const Limits& limits,
                                             std::optional<std::string_view> post,
                                             std::stop_token stop) {
  Response response;
  bool too_long = false;
  const StreamHandler handler{
      .on_start =
          [&](long status, std::optional<std::uint64_t> length) {
            response.status = status;
            // An announced length over max_body refuses before any byte is kept; 20 MiB announced
            // against the default 16 MiB ends the request.
            too_long = length && *length > limits.max_body;
            return !too_long;
          },
      .on_data =
          [&](std::string_view piece) {
            too_long = response.body.size() + piece.size() > limits.max_body;
            if (!too_long) response.body.append(piece);
            return !too_long;
          },
  };
  auto done = perform(url, limits, handler, post, std::move(stop));
  // too_long is checked before the error, so an oversized answer gives its own reason instead of
  // "request ended by its receiver".
  if (too_long) return std::unexpected("the answer is too long");
  if (!done) return std::unexpected(std::move(done.error()));
  return response;
}

}  // namespace

std::expected<Response, std::string> get(std::string_view url, const Limits& limits,
                                         std::stop_token stop) {
  return collect(url, limits, std::nullopt, std::move(stop));
}

std::expected<Response, std::string> post_json(std::string_view url, std::string_view json,
                                               const Limits& limits, std::stop_token stop) {
  return collect(url, limits, json, std::move(stop));
}

std::expected<void, std::string> get_stream(std::string_view url, const Limits& limits,
                                            const StreamHandler& handler, std::stop_token stop) {
  return perform(url, limits, handler, std::nullopt, std::move(stop));
}

}  // namespace net
