#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "gaugelet/iracing_frame.hpp"
#include "gaugelet/iracing_page.hpp"

namespace gaugelet {

// What a client reads from: the game's page, which the game rewrites while it is read, and the
// event the game signals once per new sample. The page is read by copying: whoever made it may
// shrink it at any time, and a read past its new end is an error, not a crash.
class IRacingPageAccess {
 public:
  virtual ~IRacingPageAccess() = default;
  // The page's size when it was opened; the header's ranges are checked against it.
  virtual std::size_t size() const = 0;
  // Copies the page's bytes from `offset` into `into`, as they are now; an error text when the
  // page no longer holds them all.
  virtual std::expected<void, std::string> read(std::size_t offset,
                                                std::span<std::byte> into) const = 0;
  // Returns when the game signals a new sample or after `timeout`, whichever comes first.
  virtual void wait_for_data(std::chrono::milliseconds timeout) = 0;
};

struct IRacingReadError {
  enum class Kind {
    NotConnected,  // the status bit is clear, or no new sample for 30 s
    PageRefused,   // the header contradicts the page; `message` says how
    Abandoned,     // the deadline passed or a stop was requested before a new sample came
    Unreadable,    // the page can no longer be read (it shrank); the client is of no further use
  };
  Kind kind = Kind::NotConnected;
  std::string message;
};

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// One connection to the game's page.
class IRacingClient {
 public:
  // Takes over `access` once its page holds a whole header of the version this reader knows.
  static std::expected<IRacingClient, std::string> attach(
      std::unique_ptr<IRacingPageAccess> access,
      WallClock wall_clock = [] { return std::chrono::system_clock::now(); });

  IRacingClient(IRacingClient&&) noexcept = default;
  IRacingClient& operator=(IRacingClient&&) noexcept = default;

 private:
  struct SessionInfoCache {
    std::int32_t update = 0;
    std::shared_ptr<const YAML::Node> document;
  };
  struct NothingNew {};
  using PassResult = std::variant<IRacingFrame, IRacingReadError, NothingNew>;

  IRacingClient(std::unique_ptr<IRacingPageAccess> access, WallClock wall_clock);

  friend bool iracing_connected(const IRacingClient& client);
  friend std::expected<IRacingFrame, IRacingReadError> read_iracing_frame(
      IRacingClient& client, std::chrono::steady_clock::time_point deadline, std::stop_token stop);

  bool connected_with(std::int32_t status) const;
  std::expected<IRacingHeader, IRacingReadError> read_header() const;
  PassResult read_pass();
  std::expected<std::shared_ptr<const VarTable>, IRacingReadError> var_table(
      const IRacingLayout& layout);
  std::expected<std::shared_ptr<const YAML::Node>, IRacingReadError> session_info(
      const IRacingLayout& layout, std::int32_t update);

  std::unique_ptr<IRacingPageAccess> access_;
  WallClock wall_clock_;
  std::vector<std::byte> var_table_bytes_;
  std::vector<std::byte> var_table_scratch_;  // the table as read in this pass
  std::shared_ptr<const VarTable> var_table_;
  std::optional<SessionInfoCache> session_info_;
  std::int32_t last_tick_ = INT32_MAX;
  std::optional<std::chrono::system_clock::time_point> last_update_;
};

// False when the status bit is clear, or when a sample has been seen and the wall clock is now
// before it or 30 s or more after it.
bool iracing_connected(const IRacingClient& client);

// Waits for and returns the next sample whose tick is newer than the last one seen (the first
// read after attaching only notes the current tick). Ends at once when the game is not connected
// or its page is refused; gives up at `deadline` or on a stop request. Each wait for the game's
// signal lasts at most 250 ms.
std::expected<IRacingFrame, IRacingReadError> read_iracing_frame(
    IRacingClient& client, std::chrono::steady_clock::time_point deadline,
    std::stop_token stop = {});

// Opens the game's page and event, retrying every 250 ms until they exist and every second while
// the page is refused. Nothing when `deadline` passes or a stop is requested first.
std::optional<IRacingClient> connect_iracing(std::chrono::steady_clock::time_point deadline,
                                             std::stop_token stop = {});

}  // namespace gaugelet
