/*
 * Reads iRacing telemetry samples from a shared memory page through an IRacingPageAccess. attach
 * checks the header and its SDK version once. read_pass then copies the newest variable buffer,
 * checks that it was not rewritten during the copy, and pairs it with the variable table and
 * session YAML, both cached between passes. read_iracing_frame repeats read_pass, waiting on the
 * page's data event in between, until a new sample, an error, a stop or the deadline. last_tick_
 * and last_update_ persist across passes and decide what counts as new and whether the game is
 * still connected.
 */
#include "gaugelet/iracing_client.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <exception>
#include <sstream>

#include "gaugelet/iracing_cp1252.hpp"
#include "logging/targets.hpp"

namespace gaugelet {
namespace {

// A set connected bit counts only if a sample was taken within this span of wall-clock time.
constexpr auto kStallLimit = std::chrono::seconds(30);
// Upper bound on a single wait for the data event, so a pass is retried at least this often.
constexpr auto kLongestEventWait = std::chrono::milliseconds(250);
// While a stop may be requested, event waits are cut into slices this long so that a stop is
// noticed promptly.
constexpr auto kStopCheckInterval = std::chrono::milliseconds(50);

logging::Target& iracing_log = logging::targets::gaugelet_iracing;

IRacingReadError refused(std::string message) {
  return {IRacingReadError::Kind::PageRefused, std::move(message)};
}

IRacingReadError unreadable(std::string message) {
  return {IRacingReadError::Kind::Unreadable, std::move(message)};
}

// The bytes of `range`, copied from the page as it is now.
std::expected<void, IRacingReadError> read_range(const IRacingPageAccess& access,
                                                 IRacingLayout::Range range,
                                                 std::vector<std::byte>& into) {
  into.resize(range.length);
  if (auto read = access.read(range.offset, into); !read) {
    return std::unexpected(unreadable(std::move(read.error())));
  }
  return {};
}

}  // namespace

std::expected<IRacingClient, std::string> IRacingClient::attach(
    std::unique_ptr<IRacingPageAccess> access, WallClock wall_clock) {
  // A page too small for a header is refused by the header's own check.
  std::vector<std::byte> head(std::min(access->size(), kIRacingHeaderSize));
  // The header is parsed from as many bytes as the page holds, up to the header size, and only the
  // exact kIRacingVersion is accepted.
  if (auto read = access->read(0, head); !read) return std::unexpected(read.error());
  const auto header = read_iracing_header(head);
  if (!header) return std::unexpected(header.error());
  if (header->ver != kIRacingVersion) {
    return std::unexpected(fmt::format("iRacing SDK version mismatch: expected {}, received {}",
                                       kIRacingVersion, header->ver));
  }
  return IRacingClient(std::move(access), std::move(wall_clock));
}

IRacingClient::IRacingClient(std::unique_ptr<IRacingPageAccess> access, WallClock wall_clock)
    : access_(std::move(access)), wall_clock_(std::move(wall_clock)) {}

bool IRacingClient::connected_with(std::int32_t status) const {
  if ((status & kIRacingStatusConnected) == 0) return false;
  // Before the first sample, the status bit alone decides.
  if (!last_update_) return true;
  const auto now = wall_clock_();
  // A wall clock that has gone back before the last sample also counts as disconnected; 29 s since
  // the last sample is connected, 30 s is not.
  return now >= *last_update_ && now - *last_update_ < kStallLimit;
}

std::expected<IRacingHeader, IRacingReadError> IRacingClient::read_header() const {
  std::array<std::byte, kIRacingHeaderSize> bytes;
  if (auto read = access_->read(0, bytes); !read) {
    return std::unexpected(unreadable(std::move(read.error())));
  }
  return *read_iracing_header(bytes);
}

bool iracing_connected(const IRacingClient& client) {
  const auto header = client.read_header();
  return header && client.connected_with(header->status);
}

IRacingClient::PassResult IRacingClient::read_pass() {
  // A buffer the game rewrites while it is copied is taken again once; if that copy is torn too,
  // the sample is skipped.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto header = read_header();
    if (!header) return header.error();
    if (!connected_with(header->status)) {
      return IRacingReadError{IRacingReadError::Kind::NotConnected, "iRacing is not connected"};
    }
    const auto layout = check_iracing_layout(*header, access_->size());
    if (!layout) return refused(layout.error());
    // The variable table is read on each attempt, before the tick test, so even a pass that
    // returns NothingNew refreshes it.
    auto vars = var_table(*layout);
    if (!vars) return vars.error();

    const std::size_t newest = layout->newest_buffer();
    const std::int32_t tick = layout->newest_tick();
    // A tick that has not moved past the last one yields NothingNew, but it is still stored: after
    // a restart, with tick 5 following 900, tick 6 then counts as new.
    if (tick <= last_tick_) {
      last_tick_ = tick;
      return NothingNew{};
    }

    std::vector<std::byte> data;
    if (auto copied = read_range(*access_, layout->buffer(newest), data); !copied) {
      return copied.error();
    }
    // The header is read again after the copy; if the newest buffer's tick has changed, the copy
    // may be torn and the loop tries once more.
    const auto after = read_header();
    if (!after) return after.error();
    if (after->var_buf[newest].tick_count != tick) continue;

    last_tick_ = tick;
    last_update_ = wall_clock_();
    // Session info is fetched only after the copy is confirmed, keyed on the update counter from
    // the header read before the copy.
    auto session = session_info(*layout, header->session_info_update);
    if (!session) return session.error();
    return IRacingFrame{std::move(data), *header, std::move(*vars), std::move(*session)};
  }
  // last_tick_ is left unchanged here, so the next pass reads whatever sample is newest then.
  return NothingNew{};
}

std::expected<std::shared_ptr<const VarTable>, IRacingReadError> IRacingClient::var_table(
    const IRacingLayout& layout) {
  if (auto copied = read_range(*access_, layout.var_table(), var_table_scratch_); !copied) {
    return std::unexpected(copied.error());
  }
  // The table is rebuilt only when its raw bytes differ from those it was built from. The swap
  // leaves the old bytes in the scratch vector, which the next copy overwrites. Frames already
  // returned keep their own shared pointer to the earlier table.
  if (!var_table_ || var_table_scratch_ != var_table_bytes_) {
    var_table_bytes_.swap(var_table_scratch_);
    var_table_ = std::make_shared<const VarTable>(read_var_table(var_table_bytes_));
  }
  return var_table_;
}

std::expected<std::shared_ptr<const YAML::Node>, IRacingReadError> IRacingClient::session_info(
    const IRacingLayout& layout, std::int32_t update) {
  // Any change in the update counter, up or down, triggers a new read.
  if (session_info_ && session_info_->update == update) return session_info_->document;

  const auto range = layout.session_info();
  std::vector<std::byte> bytes;
  if (auto copied = read_range(*access_, range, bytes); !copied) {
    return std::unexpected(copied.error());
  }
  // Decoding stops at the first zero byte within the range.
  const std::string text = decode_cp1252(bytes, range.length);
  std::shared_ptr<const YAML::Node> document;
  // Only the first document is parsed: asking the YAML reader for every document loops without
  // end on some malformed texts (a stray "," at the top, for one).
  try {
    std::istringstream stream(text);
    if (!YAML::Parser(stream)) {
      iracing_log->warn("Session info did not contain any items (update {})", update);
    } else {
      document = std::make_shared<const YAML::Node>(YAML::Load(text));
    }
  } catch (const YAML::Exception& error) {
    iracing_log->warn("Session info is not valid YAML (update {}): {}", update, error.what());
  }
  // A failed or empty parse is cached as a null document for this update, so the same text is not
  // parsed again; callers then get a null pointer, not an error.
  session_info_ = SessionInfoCache{update, document};
  return document;
}

std::expected<IRacingFrame, IRacingReadError> read_iracing_frame(
    IRacingClient& client, std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  for (;;) {
    auto pass = client.read_pass();
    if (auto* frame = std::get_if<IRacingFrame>(&pass)) return std::move(*frame);
    if (auto* error = std::get_if<IRacingReadError>(&pass))
      return std::unexpected(std::move(*error));

    const auto now = std::chrono::steady_clock::now();
    // Stop and deadline are tested only after a pass, so a pass that finds a frame returns it even
    // past the deadline.
    if (stop.stop_requested() || now >= deadline) {
      return std::unexpected(IRacingReadError{IRacingReadError::Kind::Abandoned,
                                              "no new iRacing sample before the deadline"});
    }
    // ceil keeps a leftover fraction of a millisecond from becoming a zero wait: with 0.3 ms left,
    // the wait is 1 ms.
    auto wait = std::min<std::chrono::milliseconds>(
        kLongestEventWait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    if (stop.stop_possible()) wait = std::min<std::chrono::milliseconds>(wait, kStopCheckInterval);
    client.access_->wait_for_data(wait);
  }
}

}  // namespace gaugelet
