#pragma once

// Plain HTTP(S) requests over libcurl for the program's own services. Every request is checked
// against `check_address` first; redirects are followed to https addresses only. Requests block
// the calling thread (never call them on the GTK main thread) and end early when `stop` is
// requested. Error texts never contain the address, since addresses are settings that are not
// to be logged.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace net {

struct Limits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds total{30'000};  // the whole request; zero: no limit
  std::chrono::seconds stall{30};           // abort on less than a byte a second for this long
  std::size_t max_body = 16u << 20;         // get and post_json: a longer answer is refused
};

struct Response {
  long status = 0;
  std::string body;
};

// Whether `url` may be requested: https to any host, plain http only to a loopback host
// (127.0.0.0/8, [::1], localhost), so that tests can serve it; anything else is refused.
std::expected<void, std::string> check_address(std::string_view url);

// GET `url`; any status is an answer, a transport failure an error.
std::expected<Response, std::string> get(std::string_view url, const Limits& limits,
                                         std::stop_token stop = {});

// POST `json` to `url` as application/json.
std::expected<Response, std::string> post_json(std::string_view url, std::string_view json,
                                               const Limits& limits, std::stop_token stop = {});

// A GET whose body is handed over piece by piece instead of being kept. `on_start` runs once,
// before the first piece (or at the end for an empty body), with the final status and the length
// the server announced (none when it did not); returning false from either callback ends the
// request with an error. `Limits::max_body` does not apply: the callbacks decide.
struct StreamHandler {
  std::function<bool(long status, std::optional<std::uint64_t> length)> on_start;
  std::function<bool(std::string_view piece)> on_data;
};
std::expected<void, std::string> get_stream(std::string_view url, const Limits& limits,
                                            const StreamHandler& handler,
                                            std::stop_token stop = {});

}  // namespace net
