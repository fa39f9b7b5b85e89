#include "net/testing/local_server.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "concurrency/stop_wait.hpp"
#include "concurrency/thread.hpp"

namespace net::testing {

// Returns the first header whose stored name equals `name` exactly, and an empty string when none
// does. read_request stores names lowercased, so callers pass lowercase names such as
// "content-length".
std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

// Designated initializers leave every field not named here at its declared default.
Reply Reply::ok(std::string body, std::string content_type) {
  return {.body = std::move(body), .content_type = std::move(content_type)};
}
Reply Reply::with_status(int status, std::string body) {
  return {.status = status, .body = std::move(body)};
}
Reply Reply::not_found() { return with_status(404, "not found"); }
// answer sends these bytes alone, with no status line or headers, so the client cannot read them
// as an HTTP response.
Reply Reply::malformed() { return {.kind = Kind::Malformed, .body = "\x01\x02 garbage\r\n\r\n"}; }
// answer announces the full length but sends only the first half. For example, "0123456789"
// announces 10 bytes and sends "01234".
Reply Reply::cut_off(std::string body) { return {.kind = Kind::CutOff, .body = std::move(body)}; }
// There is no Content-Length, so the client sees the end of the body only when the server shuts
// its write side.
Reply Reply::no_length(std::string body) {
  return {.kind = Kind::NoLength, .body = std::move(body)};
}
// answer resends `piece` until the server stops or the client leaves; an empty piece sends the
// head only.
Reply Reply::endless(std::string piece, std::string content_type) {
  return {.kind = Kind::Endless, .body = std::move(piece), .content_type = std::move(content_type)};
}
// answer sends one byte of `body` after each wait of `gap`, after a head that announces the full
// length.
Reply Reply::trickle(std::string body, std::chrono::milliseconds gap) {
  return {.kind = Kind::Trickle,
          .body = std::move(body),
          .content_type = "application/octet-stream",
          .gap = gap};
}
// answer never writes anything: it only reads until the client closes or the server stops.
Reply Reply::silent() {
  Reply reply;
  reply.kind = Kind::Silent;
  return reply;
}

namespace {

// The few calls where Winsock and POSIX sockets differ. Sockets are never inherited by child
// processes: a child would keep a port or a connection open.
#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr NativeSocket kNoSocket = INVALID_SOCKET;
constexpr int kSendFlags = 0;
constexpr int kShutdownWrite = SD_SEND;

NativeSocket open_stream_socket() {
  // Winsock is started once per process and stays up; each start needs its own cleanup, and
  // ending it here would pull it from under other users in the process.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  // A failed startup returns no socket, so listen_on_loopback throws its "socket failed" error.
  if (!started) return kNoSocket;
  return ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}
NativeSocket accept_client(NativeSocket listener) { return ::accept(listener, nullptr, nullptr); }
void close_socket(NativeSocket socket) { ::closesocket(socket); }
int poll_one(pollfd& entry, int timeout_ms) { return ::WSAPoll(&entry, 1, timeout_ms); }
#else
using NativeSocket = int;
constexpr NativeSocket kNoSocket = -1;
// MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE, which
// would end the test process. send_all then sees the failure and returns false.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kShutdownWrite = SHUT_WR;

NativeSocket open_stream_socket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
NativeSocket accept_client(NativeSocket listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
void close_socket(NativeSocket socket) { ::close(socket); }
int poll_one(pollfd& entry, int timeout_ms) { return ::poll(&entry, 1, timeout_ms); }
#endif

// Owns one native socket and closes it on destruction. It is move-only: the move constructor
// empties the source, and move assignment swaps, so the handle held before goes with the source.
class Socket {
 public:
  explicit Socket(NativeSocket fd = kNoSocket) : fd_(fd) {}
  ~Socket() {
    if (fd_ != kNoSocket) close_socket(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, kNoSocket)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  NativeSocket fd() const { return fd_; }
  bool valid() const { return fd_ != kNoSocket; }

 private:
  NativeSocket fd_;
};

// Binds a listening socket to 127.0.0.1 on an ephemeral port.
Socket listen_on_loopback(std::uint16_t& port) {
  Socket socket(open_stream_socket());
  if (!socket.valid()) throw std::runtime_error("local server: socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The zeroed port asks the system for a free one, and getsockname reads back which one it gave.
  // The backlog holds up to 16 waiting connections while serve handles one.
  if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(socket.fd(), 16) != 0 ||
      ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("local server: bind or listen failed");
  }
  port = ntohs(address.sin_port);
  return socket;
}

// Waits until `fd` is readable; false when the server stops first.
bool wait_readable(NativeSocket fd, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    pollfd entry{.fd = fd, .events = POLLIN, .revents = 0};
    // The 20 ms timeout bounds how long a stop goes unseen. A timeout or an error polls again, and
    // only a positive count means readable.
    const int ready = poll_one(entry, 20);
    if (ready > 0) return true;
  }
  return false;
}

// Sends all of `data`; false when the client has gone first.
bool send_all(NativeSocket fd, std::string_view data) {
  while (!data.empty()) {
    // Each call sends at most 1 MiB, so the length fits the int passed to send.
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20));
    const auto sent = ::send(fd, data.data(), chunk, kSendFlags);
    // Zero or a negative result both end the send, and the caller treats either as the client
    // having gone.
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Each char goes through unsigned char, because std::tolower is undefined for negative values
// other than EOF.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Strips only spaces and tabs, and only at the two ends.
std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Reads one request (head and a Content-Length body); none when the client left or the server
// stops first.
std::optional<Request> read_request(NativeSocket fd, const std::stop_token& stop) {
  // Bytes pile up in `data`. The head is parsed once, when "\r\n\r\n" first appears, and then
  // bytes are read until the body is complete. For example, "POST /e HTTP/1.1\r\nContent-Length:
  // 3\r\n\r\nabc" returns body "abc" once data holds head_end + 4 + 3 bytes.
  std::string data;
  std::size_t head_end = std::string::npos;
  std::optional<std::size_t> body_length;
  Request request;
  char buffer[4096];
  while (true) {
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::string_view head(data.data(), head_end);
        const auto line_end = head.find("\r\n");
        const std::string_view first = head.substr(0, line_end);
        const auto space1 = first.find(' ');
        const auto space2 = first.find(' ', space1 + 1);
        // For "GET /x HTTP/1.1", the text before the first space gives method "GET" and the text
        // between the two spaces gives path "/x".
        request.method = std::string(first.substr(0, space1));
        request.path = std::string(first.substr(space1 + 1, space2 - space1 - 1));
        // Header lines start after the request line's CRLF; a head of one line has no headers.
        std::size_t at = line_end == std::string_view::npos ? head.size() : line_end + 2;
        while (at < head.size()) {
          auto end = head.find("\r\n", at);
          if (end == std::string_view::npos) end = head.size();
          const auto line = head.substr(at, end - at);
          const auto colon = line.find(':');
          // A line without a colon is skipped; header names are lowercased and values trimmed.
          if (colon != std::string_view::npos) {
            request.headers.emplace_back(lower(std::string(line.substr(0, colon))),
                                         trim(line.substr(colon + 1)));
          }
          at = end + 2;
        }
        std::size_t length = 0;
        const auto text = request.header("content-length");
        // A missing or non-numeric Content-Length leaves `length` at 0, so the request has an
        // empty body.
        std::from_chars(text.data(), text.data() + text.size(), length);
        body_length = length;
      }
    }
    // This check runs before every read, so a request already complete in the buffer returns
    // without waiting on the socket.
    if (body_length && data.size() >= head_end + 4 + *body_length) {
      request.body = data.substr(head_end + 4, *body_length);
      return request;
    }
    // A stop, a peer close (recv returns 0) and a recv error all give no request, and serve then
    // drops the connection.
    if (!wait_readable(fd, stop)) return std::nullopt;
    const auto got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string status_line(int status) {
  return "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") + "\r\n";
}

void answer(NativeSocket fd, const Reply& reply, const std::stop_token& stop) {
  const std::string type = "Content-Type: " + reply.content_type + "\r\n";
  switch (reply.kind) {
    // "Connection: close" tells the client that no second response follows on this connection.
    case Reply::Kind::Normal:
      send_all(fd, status_line(reply.status) + type +
                       "Content-Length: " + std::to_string(reply.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + reply.body);
      return;
    case Reply::Kind::Malformed:
      send_all(fd, reply.body);
      return;
    case Reply::Kind::CutOff:
      send_all(fd,
               status_line(200) + type + "Content-Length: " + std::to_string(reply.body.size()) +
                   "\r\nConnection: close\r\n\r\n" + reply.body.substr(0, reply.body.size() / 2));
      return;
    case Reply::Kind::NoLength:
      send_all(fd, status_line(reply.status) + type + "Connection: close\r\n\r\n" + reply.body);
      return;
    case Reply::Kind::Endless:
      if (!send_all(fd, status_line(reply.status) + type + "Connection: close\r\n\r\n")) return;
      // The empty check matters because send_all of nothing returns true at once, so the loop
      // would spin without sending anything.
      while (!stop.stop_requested() && !reply.body.empty() && send_all(fd, reply.body)) {
      }
      return;
    case Reply::Kind::Trickle:
      if (!send_all(fd, status_line(reply.status) + type + "Content-Length: " +
                            std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n")) {
        return;
      }
      for (const char byte : reply.body) {
        // A byte goes out only after the gap wait returns true; a false wait or a failed send ends
        // the reply early.
        if (!concurrency::wait_unless_stopped(stop, reply.gap) ||
            !send_all(fd, std::string_view(&byte, 1))) {
          return;
        }
      }
      return;
    case Reply::Kind::Silent: {
      // Hold the connection until the client closes it or the server stops.
      char buffer[256];
      // Reading keeps the connection open and drains what the client sends. It ends on a close, an
      // error or a stop.
      while (wait_readable(fd, stop) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
      }
      return;
    }
  }
}

}  // namespace

// Shared by the server thread and the LocalServer methods. The mutex guards `script` and
// `requests`; `port` and `listener` are set before the thread starts and are not changed after.
struct LocalServer::State {
  mutable std::mutex mutex;
  Script script;
  std::vector<Request> requests;
  std::uint16_t port = 0;
  Socket listener;
  std::jthread thread;

  void serve(const std::stop_token& stop) {
    // Connections are handled one after another, so a second client waits in the listen backlog
    // until the current reply is done.
    while (wait_readable(listener.fd(), stop)) {
      Socket client(accept_client(listener.fd()));
      if (!client.valid()) continue;
      auto request = read_request(client.fd(), stop);
      if (!request) continue;
      // The script is copied under the lock and called outside it. set_script can then swap it
      // during a reply, and a slow script never holds the mutex.
      Script current;
      {
        std::lock_guard lock(mutex);
        requests.push_back(*request);
        current = script;
      }
      // Shutting the write side signals end of stream, which is how a client reading a NoLength or
      // Endless reply sees the end. The Socket destructor then closes the handle.
      answer(client.fd(), current(*request), stop);
      ::shutdown(client.fd(), kShutdownWrite);
    }
  }
};

// The order matters: script, listener and port are all set before the thread starts. serve
// therefore polls a valid socket, and port() is right as soon as the constructor returns.
LocalServer::LocalServer(Script script) : state_(std::make_shared<State>()) {
  state_->script = std::move(script);
  state_->listener = listen_on_loopback(state_->port);
  state_->thread = concurrency::start_thread(
      "http server", [state = state_.get()](std::stop_token stop) { state->serve(stop); });
}

LocalServer::~LocalServer() {
  state_->thread.request_stop();
  // Joining here means serve has returned before State, and with it the listener and the recorded
  // requests, can be destroyed.
  state_->thread.join();
}

std::uint16_t LocalServer::port() const { return state_->port; }

std::string LocalServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

std::vector<Request> LocalServer::requests() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy taken under the lock, so the caller never reads the vector while serve appends
  // to it.
  return state_->requests;
}

void LocalServer::set_script(Script script) {
  std::lock_guard lock(state_->mutex);
  state_->script = std::move(script);
}

std::string LocalServer::closed_url(std::string_view path) {
  std::uint16_t port = 0;
  { auto released = listen_on_loopback(port); }
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

}  // namespace net::testing
