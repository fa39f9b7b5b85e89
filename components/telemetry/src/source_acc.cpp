/*
 * Serves two games that share their telemetry through memory pages, the ACC and AC Evo sources,
 * with one class; a Variant supplies each game's texts, log target and connect, read and convert
 * functions. The polling loop tries, once a second and only while no reader is shared, to connect
 * within one second and see a fresh sample, then publishes the reader and the session. A session
 * reader takes the reader out of its slot for each fetch, waits for the next state up to the
 * caller's deadline and converts a snapshot using the previous car state and the sample's timing.
 * An unreadable page drops the reader; a state that is not live keeps it for the next fetch.
 */
#include <utility>

#include "concurrency/slot.hpp"
#include "concurrency/stop_wait.hpp"
#include "logging/targets.hpp"
#include "telemetry/sample_clock.hpp"
#include "telemetry/sources/acc.hpp"
#include "telemetry/sources/acc_convert.hpp"

namespace telemetry {
namespace {

namespace acc = gaugelet::acc;
using namespace std::chrono_literals;

// Bounds one whole connection attempt, the first sample after connecting included.
constexpr auto connect_timeout = 1s;
// Passed to the variant's connect as the time between its tries within that bound.
constexpr auto connect_retry_delay = 1s;
// The pause between two passes of the polling loop.
constexpr auto poll_interval = 1s;

// What tells the ACC source from the AC Evo source.
struct Variant {
  std::string_view kind_text;
  logging::Target& log_target;
  std::string_view log_name;  // the game's name in the polling loop's lines
  // The first line the polling loop logs.
  std::string_view starting_line;
  Game game;
  // Opens the game's pages by name, trying again after the given delay until the bound ends.
  std::expected<acc::SharedMemoryReader, std::string> (*connect)(const acc::PageNames&,
                                                                 std::chrono::milliseconds,
                                                                 const acc::WaitBound&);
  // Waits within the bound for the next state of the pages.
  acc::NextState (*next_state)(acc::SharedMemoryReader&, const acc::WaitBound&);
  // Builds a car state from a snapshot, the previous car state, the interval in milliseconds and
  // the wall-clock stamp.
  CarState (*convert)(const acc::SimSnapshot&, const CarState&, double, unsigned __int128);
};

constexpr Variant acc_variant{"ACC",
                              logging::targets::telemetry_source_acc,
                              "ACC",
                              "starting ACC polling loop",
                              Game::AssettoCorsaCompetizione,
                              acc::connect_acc,
                              acc::next_acc_state,
                              acc_to_car_state};

constexpr Variant ac_evo_variant{"ACEVO",
                                 logging::targets::telemetry_source_ac_evo,
                                 "ACEVO",
                                 "starting ACEvo polling loop",
                                 Game::AssettoCorsaEvo,
                                 acc::connect_ac_evo,
                                 acc::next_ac_evo_state,
                                 ac_evo_to_car_state};

// What the source shares with its polling loop and its sessions.
struct Shared {
  SessionSlot session;
  // Filled by a successful connection; a fetch takes it out and puts it back unless the page
  // became unreadable.
  concurrency::Slot<acc::SharedMemoryReader> reader;
};

class PageSessionReader final : public SessionReader {
 public:
  // `made` is the source's creation time, so the first sample's interval counts from there.
  PageSessionReader(const Variant& variant, std::shared_ptr<Shared> shared, Clock::time_point made)
      : variant_(variant), shared_(std::move(shared)), clock_(made) {}

  FetchResult get_telemetry(Clock::time_point deadline) override {
    std::optional<acc::SharedMemoryReader> reader = shared_->reader.take();
    if (!reader) return TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway};

    // This bound has only the deadline; the fetch is not cut short by a stop.
    acc::NextState next = variant_.next_state(*reader, acc::WaitBound(deadline));
    if (std::holds_alternative<acc::WaitEnded>(next)) return FetchTimedOut{};
    // A page that can no longer be read ends the session as a vanished game does; the reader is
    // dropped, and the next search connects anew once the game's pages are whole again.
    if (const auto* unreadable = std::get_if<acc::Unreadable>(&next)) {
      return TelemetryError{"could not get sim state: " + unreadable->reason,
                            TelemetryErrorKind::TelemetryReadError};
    }
    // A state that is not live keeps the reader, so the session stays open and the next fetch
    // reads again.
    if (std::holds_alternative<acc::NotLive>(next)) {
      shared_->reader.put(std::move(*reader));
      return TelemetryError{"could not get sim state", TelemetryErrorKind::TelemetryReadError};
    }
    const SampleTiming time = clock_.read();
    // The conversion builds on the previous car state, which starts default-constructed for the
    // first sample.
    last_car_state_ = variant_.convert(std::get<acc::SimSnapshot>(next), last_car_state_,
                                       time.ms_since_last_update, time.ms_since_epoch);
    // Advancing after the read makes the next sample's interval count from this one.
    clock_.advance(time);
    shared_->reader.put(std::move(*reader));
    return Fetched{last_car_state_, {}};
  }

 private:
  const Variant& variant_;
  std::shared_ptr<Shared> shared_;
  CarState last_car_state_;
  SampleClock clock_;
};

class PageSource final : public TelemetrySource {
 public:
  PageSource(const Variant& variant, acc::PageNames pages)
      : variant_(variant),
        pages_(std::move(pages)),
        shared_(std::make_shared<Shared>()),
        made_(Clock::now()) {}

  std::string_view kind_text() const override { return variant_.kind_text; }
  logging::Target& log_target() const override { return variant_.log_target; }
  SessionSlot& session_slot() override { return shared_->session; }

  // Emptying the reader slot makes the polling loop connect again on its next pass.
  void reset_for_search() override {
    shared_->reader.clear();
    shared_->session.clear();
  }

  std::unique_ptr<SessionReader> open_session() override {
    return std::make_unique<PageSessionReader>(variant_, shared_, made_);
  }

  void poll(std::stop_token stop) override {
    logging::Target& log = variant_.log_target;
    log->debug("{}", variant_.starting_line);
    while (!stop.stop_requested()) {
      // Only an empty slot leads to a connection attempt, so one reader is shared at a time.
      if (!shared_->reader.has_value()) connect_once(log.logger(), stop);
      concurrency::wait_unless_stopped(stop, poll_interval);
    }
    log->debug("stopping {} polling loop", variant_.log_name);
  }

 private:
  // One connection attempt under the time-out; an abandoned attempt closes all it opened.
  void connect_once(spdlog::logger& log, const std::stop_token& stop) {
    log.debug("attempting to connect to {}", variant_.log_name);
    // One bound, carrying both the one-second deadline and the stop request, covers the connection
    // and the first sample.
    const acc::WaitBound bound(Clock::now() + connect_timeout, stop);
    auto reader = variant_.connect(pages_, connect_retry_delay, bound);
    if (reader) {
      log.debug("connected to {}", variant_.log_name);
      // Only a wait that ends or an unreadable page turns the connection into a failure; a state
      // that is not live still counts as connected.
      const acc::NextState next = variant_.next_state(*reader, bound);
      if (std::holds_alternative<acc::WaitEnded>(next)) {
        reader = std::unexpected("no new sample after connecting");
      } else if (const auto* unreadable = std::get_if<acc::Unreadable>(&next)) {
        reader = std::unexpected(unreadable->reason);
      }
    }
    // A stop drops the reader here instead of publishing it.
    if (stop.stop_requested()) return;
    if (!reader) {
      log.debug("no data being sent within 1s");
      log.debug("{}", reader.error());
      return;
    }
    // The reader goes in before the session, so a search that finds the session finds the reader
    // too.
    shared_->reader.put(std::move(*reader));
    shared_->session.put(SessionInfo{variant_.game, 0});
    log.debug("got data");
  }

  const Variant& variant_;
  const acc::PageNames pages_;
  const std::shared_ptr<Shared> shared_;
  // The creation time given to every session reader as its clock's start.
  const Clock::time_point made_;
};

}  // namespace

// Builds the source with the ACC variant.
std::unique_ptr<TelemetrySource> make_acc_source(acc::PageNames pages) {
  return std::make_unique<PageSource>(acc_variant, std::move(pages));
}

// Builds the source with the AC Evo variant.
std::unique_ptr<TelemetrySource> make_ac_evo_source(acc::PageNames pages) {
  return std::make_unique<PageSource>(ac_evo_variant, std::move(pages));
}

}  // namespace telemetry
