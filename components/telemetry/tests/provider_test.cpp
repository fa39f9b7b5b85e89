/*
 * Drives TelemetryProvider with ScriptedSource instances whose ScriptProbe counters and switches
 * let each test start or stop a game and watch polling loops and fetches. The tests then compare
 * the broadcast messages and the captured log. While searching, the provider runs each live
 * source's polling loop and stops them all once one finds a game. It then publishes StartSession,
 * the session's CarStates and StopSession to every subscribed Receiver, and searches again. The
 * tests cover car-state throttling, the ways a session ends, late and lagging receivers,
 * exceptions thrown by sources, and how quickly destroying the provider stops its threads.
 */
#include "telemetry/provider.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/testing/eventually.hpp"
#include "concurrency/thread.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"
#include "scripted_source.hpp"

namespace telemetry {
namespace {

using namespace std::chrono_literals;
using concurrency::testing::eventually;
using scripted::Hang;
using scripted::Script;
using scripted::ScriptedSource;
using scripted::ScriptProbe;

// Every line of the provider and the scripted sources, debug included, in one capture (and not on
// the terminal). Made once, before any provider logs.
logging::testing::LogCapture& captured_log() {
  // A function-local static, so one capture is shared by all tests; SetUp creates it before any
  // provider exists and clears it for each test.
  static logging::testing::LogCapture capture(
      {logging::targets::telemetry_provider.name(), scripted::scripted_target.name()},
      spdlog::level::debug);
  return capture;
}

// The provider takes ownership of list, so probes are the test's only handles on the sources
// afterwards.
struct Sources {
  std::vector<std::unique_ptr<TelemetrySource>> list;
  std::vector<std::shared_ptr<ScriptProbe>> probes;
};

Sources scripted(const std::vector<Script>& scripts) {
  Sources sources;
  for (const Script& script : scripts) {
    auto source = std::make_unique<ScriptedSource>(script);
    sources.probes.push_back(source->probe());
    sources.list.push_back(std::move(source));
  }
  return sources;
}

std::unique_ptr<TelemetryProvider> start(Sources& sources, Clock::duration check_interval = 10ms) {
  // Moving the list out leaves sources.list empty, so one Sources can start only one provider,
  // while its probes stay usable.
  return std::make_unique<TelemetryProvider>(std::move(sources.list),
                                             ProviderOptions{check_interval});
}

std::string describe(const TelemetryMessage& message) {
  // Game is printed as its integer value, which is what the expected strings in the tests compare
  // against.
  if (const auto* start = std::get_if<StartSession>(&message)) {
    return "StartSession(game " + std::to_string(static_cast<int>(start->info.game)) +
           ", version " + std::to_string(start->info.telemetry_version) + ")";
  }
  if (const auto* state = std::get_if<CarState>(&message)) {
    return "CarState(lap " + std::to_string(state->lap) + ")";
  }
  return "StopSession";
}

// The next message, described; a failure when none comes in time or the receiver lagged.
std::string next(TelemetryProvider::Receiver& receiver, Clock::duration timeout = 3s) {
  // recv_for yields a message, a Lagged count, or Empty on time-out; any other outcome is reported
  // as a closed channel.
  auto polled = receiver.recv_for(timeout);
  if (const auto* message = std::get_if<TelemetryMessage>(&polled)) return describe(*message);
  if (const auto* lagged = std::get_if<concurrency::Lagged>(&polled)) {
    ADD_FAILURE() << "receiver lagged by " << lagged->count;
    // Placeholder strings instead of an abort let list comparisons show the full difference, and
    // the draining loops below stop on "None".
    return "Lagged";
  }
  ADD_FAILURE() << "no message: "
                << (std::holds_alternative<concurrency::Empty>(polled) ? "none within the time-out"
                                                                       : "channel closed");
  return "None";
}

std::vector<std::string> next_n(TelemetryProvider::Receiver& receiver, std::size_t count) {
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < count; ++i) messages.push_back(next(receiver));
  return messages;
}

// Only kind and game are set; every other script field keeps its default.
Script live(std::string kind, Game game) {
  Script script;
  script.kind = std::move(kind);
  script.game = game;
  return script;
}

const TelemetryError sim_state_error{"could not get sim state",
                                     TelemetryErrorKind::TelemetryReadError};

class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { captured_log().clear(); }
  // Only when the test failed is the whole captured log written to stderr, to help explain the
  // failure.
  void TearDown() override {
    if (!HasFailure()) return;
    for (const auto& line : captured_log().texts()) std::cerr << line << '\n';
  }
};

TEST_F(ProviderTest, FoundGameStopsAllPollingThenFramesItsCarStates) {
  Script iracing = live("iRacing", Game::IRacing);
  iracing.period = 50ms;  // the session outlasts the checks made at its start
  iracing.samples = 3;
  iracing.ending = sim_state_error;
  Script replay = live("Replay", Game::AssettoCorsa);
  replay.live = false;
  Sources sources =
      scripted({live("ACC", Game::AssettoCorsaCompetizione), live("AC", Game::AssettoCorsa),
                live("ACEVO", Game::AssettoCorsaEvo), iracing, live("F1 24", Game::F1_24), replay});
  // Copied before start moves the list away. Index i is the i-th script above, so 3 is iRacing and
  // 5 the replay.
  const auto probes = sources.probes;
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();
  // Polling must already be under way before the game appears.
  ASSERT_TRUE(eventually([&] { return probes[4]->polls_running == 1; }));

  probes[3]->start_game();
  EXPECT_EQ(next(receiver), "StartSession(game 3, version 0)");
  probes[3]->stop_game();  // the next search finds nothing
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(probes[i]->polls_started, 1) << i;
    EXPECT_EQ(probes[i]->polls_running, 0) << "polling loop " << i << " still runs at StartSession";
  }
  // The replay is not live, so it is neither polled nor reset while searching.
  EXPECT_EQ(probes[5]->polls_started, 0);
  EXPECT_EQ(probes[5]->resets, 0);

  // Three samples arrive, then the scripted read error ends the session. Each CarState's lap is
  // the sample's index.
  EXPECT_EQ(next_n(receiver, 4), (std::vector<std::string>{"CarState(lap 0)", "CarState(lap 1)",
                                                           "CarState(lap 2)", "StopSession"}));

  auto& log = captured_log();
  EXPECT_GE(log.index_of("Session detected: SessionInfo { game: IRacing, telemetry_version: 0 }"),
            0);
  EXPECT_GE(log.index_of("Current telemetry provider: Some(Telemetry Source: iRacing)"), 0);
  std::vector<std::string> stops;
  for (const auto& line : log.lines_of(scripted::scripted_target.name()))
    stops.push_back(line.text);
  // The stop lines follow the order of the sources in the list.
  EXPECT_EQ(stops, (std::vector<std::string>{
                       "stopping ACC polling loop", "stopping AC polling loop",
                       "stopping ACEVO polling loop", "stopping iRacing polling loop",
                       "stopping F1 24 polling loop"}));
  // Polling stops before the read loop of the found session starts.
  EXPECT_LT(log.index_of("Stopping polling for running game"),
            log.index_of("Starting telemetry read loop"));
  EXPECT_GE(log.index_of("Error getting telemetry: TelemetryReadError - could not get sim state"),
            0);
}

struct ThrottleCase {
  const char* name;
  Clock::duration delivery_period;
  bool all_pass;
};

void PrintTo(const ThrottleCase& param, std::ostream* out) { *out << param.name; }

class ThrottleTest : public ProviderTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(ThrottleTest, BroadcastCarStatesAreAtLeast8msApart) {
  // Between 25 states there are 24 gaps, each at least min_car_state_interval long.
  constexpr std::uint32_t wanted = 25;
  Script acc = live("ACC", Game::AssettoCorsaCompetizione);
  acc.period = GetParam().delivery_period;
  Sources sources = scripted({acc});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  // Timing starts before the game does, so elapsed also includes detection and StartSession and
  // serves only as a lower bound.
  const Clock::time_point began = Clock::now();
  probe->start_game();
  ASSERT_EQ(next(receiver), "StartSession(game 1, version 0)");
  std::vector<std::uint32_t> laps;
  while (laps.size() < wanted) {
    auto polled = receiver.recv_for(3s);
    const auto* message = std::get_if<TelemetryMessage>(&polled);
    ASSERT_NE(message, nullptr);
    const auto* state = std::get_if<CarState>(message);
    ASSERT_NE(state, nullptr) << describe(*message);
    laps.push_back(state->lap);
  }
  const Clock::duration elapsed = Clock::now() - began;

  EXPECT_GE(elapsed, (wanted - 1) * TelemetryProvider::min_car_state_interval);
  if (GetParam().all_pass) {
    // At 15 ms per delivery no state is dropped, so the laps come in order from 0 to 24.
    for (std::uint32_t i = 0; i < wanted; ++i) EXPECT_EQ(laps[i], i);
  } else {
    // At 3 ms some deliveries fall inside the interval and are dropped, so the 25th state kept
    // carries a lap above 25.
    EXPECT_GT(laps.back(), wanted) << "no car state was dropped";
  }
}

INSTANTIATE_TEST_SUITE_P(DeliveryPeriods, ThrottleTest,
                         ::testing::Values(ThrottleCase{"every3ms", 3ms, false},
                                           ThrottleCase{"every15ms", 15ms, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ending is how the scripted fetch finishes after its samples, by hanging or by returning the
// error. With no_reader, the session brings no car states. logged is a line the provider must
// write for that ending.
struct SessionEndCase {
  const char* name;
  std::variant<Hang, TelemetryError> ending;
  bool no_reader;
  std::string logged;
};

void PrintTo(const SessionEndCase& param, std::ostream* out) { *out << param.name; }

class SessionEndTest : public ProviderTest, public ::testing::WithParamInterface<SessionEndCase> {};

TEST_P(SessionEndTest, SourceEndsTheSessionAndTheSearchStartsAgain) {
  const SessionEndCase& param = GetParam();
  Script acc = live("ACC", Game::AssettoCorsaCompetizione);
  acc.samples = 2;
  acc.ending = param.ending;
  acc.no_reader = param.no_reader;
  Sources sources = scripted({acc});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  probe->start_game();
  std::vector<std::string> expected{"StartSession(game 1, version 0)"};
  // Without a reader, the session has only its start and stop.
  if (!param.no_reader) expected.insert(expected.end(), {"CarState(lap 0)", "CarState(lap 1)"});
  expected.push_back("StopSession");
  // The game is still running, so the next search finds it again and a second StartSession
  // follows.
  expected.push_back("StartSession(game 1, version 0)");
  EXPECT_EQ(next_n(receiver, expected.size()), expected);

  // The game still runs, so the provider may already be further on.
  EXPECT_GE(captured_log().count(param.logged), 1u);
  EXPECT_GE(probe->polls_started, 2) << "the polling loop was not started again";
  EXPECT_GE(probe->resets, 2);
  if (!param.no_reader) {
    // last_fetch_budget holds a Clock::duration tick count. The budget a fetch was given must be
    // above 900 ms and no more than fetch_timeout.
    const Clock::duration budget(probe->last_fetch_budget.load());
    EXPECT_GT(budget, 900ms);
    EXPECT_LE(budget, TelemetryProvider::fetch_timeout);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SessionEndTest,
    ::testing::Values(
        SessionEndCase{"hang", Hang{}, false, "Timeout getting telemetry"},
        SessionEndCase{"read_error", sim_state_error, false,
                       "Error getting telemetry: TelemetryReadError - could not get sim state"},
        SessionEndCase{"client_gone",
                       TelemetryError{"No client", TelemetryErrorKind::ClientGoneAway}, false,
                       "Error getting telemetry: ClientGoneAway - No client"},
        SessionEndCase{"no_reader", Hang{}, true, "No telemetry provider found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProviderTest, CurrentSessionIsSetOnlyWhileReading) {
  Script acc = live("ACC", Game::AssettoCorsaCompetizione);
  acc.period = 50ms;
  acc.samples = 3;
  acc.ending = sim_state_error;
  Sources sources = scripted({acc});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  ASSERT_TRUE(eventually([&] { return probe->polls_running == 1; }));
  // At a 10 ms check interval this covers several scans. The log count and polls_started below
  // show that the search is announced and its loop started once, not once per scan.
  std::this_thread::sleep_for(50ms);  // several scans
  EXPECT_EQ(provider->current_session(), std::nullopt);
  // Nothing is published while no game is found.
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(receiver.try_recv()));
  EXPECT_EQ(captured_log().count("No source detected, starting to check for running game"), 1u);
  EXPECT_EQ(probe->polls_started, 1);

  probe->start_game();
  ASSERT_EQ(next(receiver), "StartSession(game 1, version 0)");
  EXPECT_EQ(provider->current_session(), (SessionInfo{Game::AssettoCorsaCompetizione, 0}));

  probe->stop_game();
  // The session still ends through its scripted read error after three samples.
  EXPECT_EQ(next_n(receiver, 4).back(), "StopSession");
  // current_session is cleared by the time the second search has started its loop.
  ASSERT_TRUE(eventually([&] { return probe->polls_started == 2; }));
  EXPECT_EQ(provider->current_session(), std::nullopt);
}

TEST_F(ProviderTest, ReceiverSubscribedMidSessionGetsCarStatesWithoutStartSession) {
  Sources sources = scripted({live("ACC", Game::AssettoCorsaCompetizione)});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto early = provider->subscribe_telemetry();

  probe->start_game();
  ASSERT_EQ(next_n(early, 3), (std::vector<std::string>{"StartSession(game 1, version 0)",
                                                        "CarState(lap 0)", "CarState(lap 1)"}));
  // The late receiver joins a session already under way, so its first message is a CarState, not
  // StartSession.
  auto late = provider->subscribe_telemetry();
  const std::string first_late = next(late);
  ASSERT_EQ(first_late.rfind("CarState(lap ", 0), 0u) << first_late;

  // early is drained up to that same message, and "None" stops the loop if it never comes.
  std::string caught_up;
  while (caught_up != first_late && caught_up != "None") caught_up = next(early);
  // Once aligned, both receivers must see the same next three messages.
  EXPECT_EQ(next_n(late, 3), next_n(early, 3));
}

TEST_F(ProviderTest, BroadcastWithoutReceiverIsDroppedAndTheProviderGoesOn) {
  Script acc = live("ACC", Game::AssettoCorsaCompetizione);
  acc.samples = 2;
  acc.ending = sim_state_error;
  Sources sources = scripted({acc});
  auto probe = sources.probes[0];
  auto provider = start(sources);

  probe->start_game();
  // Two whole sessions, every message of them sent to nobody.
  ASSERT_TRUE(eventually([&] { return probe->polls_started >= 3; }));
  // A receiver made only now gets live messages; those of the session in progress are skipped
  // until the next StartSession.
  auto receiver = provider->subscribe_telemetry();
  std::string message = next(receiver);
  while (message != "StartSession(game 1, version 0)" && message != "None")
    message = next(receiver);
  // A fresh session's samples restart at lap 0.
  EXPECT_EQ(next(receiver), "CarState(lap 0)");
}

TEST_F(ProviderTest, SeveralSessionsInOneScanAnnounceTheFirstSourcesOwn) {
  Script first = live("Replay", Game::AssettoCorsaCompetizione);
  first.live = false;
  Script second = live("Other", Game::F1_24);
  second.live = false;
  Sources sources = scripted({first, second});
  // Both non-live sources report a session from the first scan onward.
  sources.probes[0]->session.put(SessionInfo{Game::AssettoCorsaCompetizione, 1});
  sources.probes[1]->session.put(SessionInfo{Game::F1_24, 2});
  const auto probes = sources.probes;
  auto provider = start(sources);

  ASSERT_TRUE(eventually([&] { return probes[0]->sessions_opened == 1; }));
  // The first source in list order wins. The second's session is logged as detected but never
  // opened.
  EXPECT_EQ(provider->current_session(), (SessionInfo{Game::AssettoCorsaCompetizione, 1}));
  EXPECT_EQ(probes[1]->sessions_opened, 0);
  auto& log = captured_log();
  EXPECT_EQ(log.count("Session detected: SessionInfo { game: F1_24, telemetry_version: 2 }"), 1u);
  EXPECT_EQ(log.count("Current telemetry provider: Some(Telemetry Source: Replay)"), 2u);
}

TEST_F(ProviderTest, ReceiverThatFallsBehindLearnsHowManyItLostAndGoesOnWithTheOldestKept) {
  // A source that fails at once makes each session exactly StartSession, StopSession.
  Script replay = live("Replay", Game::AssettoCorsa);
  replay.live = false;
  replay.samples = 0;
  replay.ending = TelemetryError{"End of file", TelemetryErrorKind::ClientGoneAway};
  Sources sources = scripted({replay});
  auto probe = sources.probes[0];
  // A 1 ms check interval lets the sessions follow one another quickly.
  auto provider = start(sources, 1ms);
  auto idle = provider->subscribe_telemetry();

  probe->session.put(SessionInfo{Game::AssettoCorsa, 1});
  // 700 sessions send 1400 messages, which the Lagged count below requires to exceed
  // broadcast_capacity.
  ASSERT_TRUE(eventually([&] { return probe->sessions_opened >= 700; }));
  // Clearing the slot stops new sessions, and the 200 ms wait lets the last one send its
  // StopSession so that sent counts it.
  probe->session.clear();
  std::this_thread::sleep_for(200ms);  // the session under way ends
  const std::uint64_t sent = 2 * static_cast<std::uint64_t>(probe->sessions_opened.load());

  auto first = idle.recv();
  ASSERT_TRUE(std::holds_alternative<concurrency::Lagged>(first));
  // The lag reports every message the receiver lost, which is all messages sent minus the capacity
  // still held.
  EXPECT_EQ(std::get<concurrency::Lagged>(first).count,
            sent - TelemetryProvider::broadcast_capacity);
  for (std::size_t i = 0; i < TelemetryProvider::broadcast_capacity; ++i) {
    // The kept messages still alternate starting with StartSession, because sent is even and each
    // session adds exactly two.
    ASSERT_EQ(next(idle), i % 2 == 0 ? "StartSession(game 0, version 1)" : "StopSession") << i;
  }
  EXPECT_TRUE(std::holds_alternative<concurrency::Empty>(idle.try_recv()));
}

TEST_F(ProviderTest, PaceIsWaitedOutBeforePublishingAndIsNoPartOfTheTimeOut) {
  Script acc = live("ACC", Game::AssettoCorsaCompetizione);
  acc.period = 1ms;
  // Each sample waits out 1100 ms of pace, far longer than the 1 ms period.
  acc.pace = 1100ms;
  acc.samples = 2;
  acc.ending = sim_state_error;
  Sources sources = scripted({acc});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  const Clock::time_point began = Clock::now();
  probe->start_game();
  EXPECT_EQ(next_n(receiver, 4),
            (std::vector<std::string>{"StartSession(game 1, version 0)", "CarState(lap 0)",
                                      "CarState(lap 1)", "StopSession"}));
  // Two samples, each preceded by a full pace, take at least 2200 ms, yet no fetch timed out.
  EXPECT_GE(Clock::now() - began, 2 * acc.pace);
  EXPECT_EQ(captured_log().count("Timeout getting telemetry"), 0u);
}

TEST_F(ProviderTest, PollingLoopThatThrowsIsLoggedAndTheSearchGoesOn) {
  Script broken = live("ACC", Game::AssettoCorsaCompetizione);
  broken.poll_throws = true;
  Sources sources = scripted({broken, live("F1 24", Game::F1_24)});
  auto probe = sources.probes[1];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  probe->start_game();
  // The first source's throwing loop does not stop the search, and the second source's game is
  // still found.
  EXPECT_EQ(next(receiver), "StartSession(game 4, version 0)");
  EXPECT_EQ(captured_log().count("polling loop failed: scripted polling failure"), 1u);
}

// What escapes a source ends the provider's thread as a reported panic, not the process.
TEST_F(ProviderTest, AFetchThatThrowsIsReportedAsAPanicOfTheProviderThread) {
  std::mutex mutex;
  std::vector<concurrency::Panic> panics;
  // Panics are collected under a mutex because the reporter is called from the provider's own
  // thread.
  concurrency::set_panic_reporter([&](const concurrency::Panic& panic) {
    std::lock_guard lock(mutex);
    panics.push_back(panic);
  });
  const logging::testing::LogCapture panic_log(logging::targets::panic);
  Script broken = live("ACC", Game::AssettoCorsaCompetizione);
  broken.fetch_throws = true;
  Sources sources = scripted({broken});
  auto probe = sources.probes[0];
  auto provider = start(sources);
  auto receiver = provider->subscribe_telemetry();

  probe->start_game();
  EXPECT_EQ(next(receiver), "StartSession(game 1, version 0)");
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return !panics.empty();
  }));
  // Destroying the provider first joins its thread, so the reporter is cleared only when no more
  // panics can reach the locals it captures by reference.
  provider.reset();
  concurrency::set_panic_reporter({});
  ASSERT_EQ(panics.size(), 1u);
  EXPECT_EQ(panics[0].thread, "telemetry");
  EXPECT_EQ(panics[0].message, "scripted fetch failure");
  // panic_log captures the panic target, where the report must appear exactly once.
  EXPECT_EQ(panic_log.count("thread 'telemetry' panicked: scripted fetch failure"), 1u);
}

struct ShutdownCase {
  const char* name;
  Clock::duration check_interval;
  Script script;
  bool game_running;
  // phase_reached tells from the probe when the provider has reached the phase in which it is to
  // be destroyed.
  std::function<bool(const ScriptProbe&)> phase_reached;
};

// Starts from a plain ACC script and applies the case's change.
Script with(std::function<void(Script&)> change) {
  Script script = live("ACC", Game::AssettoCorsaCompetizione);
  change(script);
  return script;
}

void PrintTo(const ShutdownCase& param, std::ostream* out) { *out << param.name; }

class ShutdownTest : public ProviderTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, DestroyingTheProviderStopsAndJoinsEverythingPromptly) {
  const ShutdownCase& param = GetParam();
  Sources sources = scripted({param.script});
  auto probe = sources.probes[0];
  auto provider = start(sources, param.check_interval);
  auto receiver = provider->subscribe_telemetry();
  if (param.game_running) probe->start_game();
  // Shutdown starts only once the provider is in the phase under test.
  ASSERT_TRUE(eventually([&] { return param.phase_reached(*probe); }));

  const Clock::time_point began = Clock::now();
  provider.reset();
  // 2.5 s is far below the 10 s check interval or pace of some cases, so shutdown must interrupt
  // those waits rather than sit them out.
  EXPECT_LT(Clock::now() - began, 2500ms);
  EXPECT_EQ(probe->polls_running, 0);

  // Messages already queued may still be read, but after them the receiver must report Closed.
  auto polled = receiver.try_recv();
  while (std::holds_alternative<TelemetryMessage>(polled)) polled = receiver.try_recv();
  EXPECT_TRUE(std::holds_alternative<concurrency::Closed>(polled));
}

// searching uses a 10 s check interval and pacing a 10 s pace, while fetch_hanging uses a script
// with no samples and waits for a fetch to begin. Each case is thus destroyed in the middle of a
// long wait.
INSTANTIATE_TEST_SUITE_P(
    Phases, ShutdownTest,
    ::testing::Values(
        ShutdownCase{"searching", 10s, with([](Script&) {}), false,
                     [](const ScriptProbe& probe) { return probe.polls_running == 1; }},
        ShutdownCase{"reading", 10ms, with([](Script&) {}), true,
                     [](const ScriptProbe& probe) { return probe.deliveries >= 2; }},
        ShutdownCase{"pacing", 10ms, with([](Script& script) { script.pace = 10s; }), true,
                     [](const ScriptProbe& probe) { return probe.deliveries >= 1; }},
        ShutdownCase{"fetch_hanging", 10ms, with([](Script& script) { script.samples = 0; }), true,
                     [](const ScriptProbe& probe) { return probe.fetches >= 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace telemetry
