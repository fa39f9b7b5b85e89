#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests: each request is answered
// by a script, one connection at a time, and kept for the test to inspect. The answers include
// the broken ones a client must survive.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net::testing {

struct Request {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The value of header `name` (lower case), empty when absent.
  std::string header(std::string_view name) const;
};

struct Reply {
  enum class Kind {
    Normal,     // status, Content-Length, body
    Malformed,  // bytes that are no HTTP answer
    CutOff,     // announces the body's whole length, sends half of it and closes
    NoLength,   // status and body without Content-Length; the close ends the body
    Silent,     // reads the request and never answers (until the client gives up)
    Endless,    // status without Content-Length, then the body over and over until the client
                // closes the connection or the server stops
    Trickle,    // announces the body's whole length, then sends it one byte per `gap` (until the
                // client closes the connection or the server stops)
  };
  Kind kind = Kind::Normal;
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds gap{};  // Trickle

  static Reply ok(std::string body, std::string content_type = "application/json");
  static Reply with_status(int status, std::string body = {});
  static Reply not_found();
  static Reply malformed();
  static Reply cut_off(std::string body);
  static Reply no_length(std::string body);
  static Reply silent();
  static Reply endless(std::string piece, std::string content_type = "application/octet-stream");
  static Reply trickle(std::string body, std::chrono::milliseconds gap);
};

class LocalServer {
 public:
  using Script = std::function<Reply(const Request&)>;

  // Starts listening at once; `script` runs on the server's thread.
  explicit LocalServer(Script script);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:<port><path>"
  std::string url(std::string_view path) const;
  // The requests answered so far (a Silent one included), oldest first.
  std::vector<Request> requests() const;
  void set_script(Script script);

  // An address on 127.0.0.1 where nothing listens (a port just bound and released).
  static std::string closed_url(std::string_view path);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace net::testing
