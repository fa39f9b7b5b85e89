/*
 * Tests the iRacing page reader against a byte vector laid out like the game's shared page.
 * TestPage builds the header, variable headers, session text and four data buffers, and publishes
 * samples the way the game does. FakeAccess serves reads from that vector through
 * MemoryPageAccess, lets a test run code just before each copy or at each wait, and records wait
 * timeouts instead of sleeping. The fixtures attach a client with a controllable wall clock and
 * call read_iracing_frame, iracing_connected and read_var_f32. Hooks then change page bytes to
 * time publications, torn copies, shrinking and bad offsets against the client's reads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gaugelet/iracing_client.hpp"
#include "gaugelet/testing/memory_page_access.hpp"
#include "logging/targets.hpp"
#include "logging/testing/log_capture.hpp"

namespace gaugelet {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

// Header fields by their offsets in the page.
constexpr std::size_t kVer = 0, kStatus = 4, kSessionInfoUpdate = 12, kSessionInfoLen = 16,
                      kSessionInfoOffset = 20, kNumVars = 24, kVarHeaderOffset = 28, kNumBuf = 32,
                      kBufLen = 36;
// Each var_buf entry in the header is 16 bytes from offset 48, tick first: slot 2's tick is at 48
// + 2 × 16 = 80.
std::size_t tick_at(std::size_t slot) { return 48 + slot * 16; }
// The buffer offset follows its tick by 4 bytes, so slot 2's is at 84; the four entries end at
// 112, where TestPage puts the variable headers.
std::size_t buf_offset_at(std::size_t slot) { return 52 + slot * 16; }

// One variable header as written into the page; count defaults to a single value.
struct TestVar {
  std::string name;
  std::int32_t type;
  std::int32_t offset;
  std::int32_t count = 1;
};

// A page laid out as header, variable headers, session info, then four data buffers.
class TestPage {
 public:
  // Room for session text; the text given to set_session_info must fit in these 256 bytes.
  static constexpr std::size_t kSessionCapacity = 256;
  static constexpr std::int32_t kBufLenBytes = 32;

  // With kSpeedOnly the variable headers sit at 112, session info at 112 + 144 = 256 and buffers
  // at 256 + 256 = 512, giving a 640-byte page. The bytes start zeroed, so every tick starts at 0,
  // and all four buffer offsets are written even when num_buf is smaller.
  explicit TestPage(const std::vector<TestVar>& vars, std::int32_t num_buf = 3)
      : var_headers_(112),
        session_(var_headers_ + vars.size() * 144),
        buffers_(session_ + kSessionCapacity),
        bytes(buffers_ + 4 * kBufLenBytes) {
    // Version 2 is what attach accepts; status 1 is what the connected tests treat as a live game.
    put(kVer, 2);
    put(kStatus, 1);
    put(kNumVars, static_cast<std::int32_t>(vars.size()));
    put(kVarHeaderOffset, static_cast<std::int32_t>(var_headers_));
    put(kNumBuf, num_buf);
    put(kBufLen, kBufLenBytes);
    put(kSessionInfoOffset, static_cast<std::int32_t>(session_));
    for (std::size_t slot = 0; slot < 4; ++slot) {
      put(buf_offset_at(slot), static_cast<std::int32_t>(buffers_ + slot * kBufLenBytes));
    }
    for (std::size_t i = 0; i < vars.size(); ++i) write_var_header(i, vars[i]);
  }

  template <typename T>
  void put(std::size_t at, T value) {
    // Raw bytes in host order with no bounds check: at + sizeof value must lie within bytes.
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }

  void write_var_header(std::size_t index, const TestVar& var) {
    const std::size_t at = var_headers_ + index * 144;
    // Zeroing first clears what a longer earlier name left behind and leaves zero bytes after the
    // name; a name must stay under 128 bytes to fit after offset 16.
    std::memset(bytes.data() + at, 0, 144);
    put(at, var.type);
    put(at + 4, var.offset);
    put(at + 8, var.count);
    std::memcpy(bytes.data() + at + 16, var.name.data(), var.name.size());
  }

  void set_session_info(std::string_view text, std::int32_t update) {
    // Clearing the whole region removes the tail of a longer earlier text; the length field
    // carries text.size(), which may count bytes after a NUL.
    std::memset(bytes.data() + session_, 0, kSessionCapacity);
    std::memcpy(bytes.data() + session_, text.data(), text.size());
    put(kSessionInfoLen, static_cast<std::int32_t>(text.size()));
    put(kSessionInfoUpdate, update);
  }

  std::size_t buffer_offset(std::size_t slot) const { return buffers_ + slot * kBufLenBytes; }

  // The game's way of publishing a sample: fill a buffer, then give it its tick.
  void publish(std::size_t slot, std::int32_t tick, float speed) {
    // The speed goes in the buffer's first four bytes, where kSpeedOnly places Speed at offset 0.
    put(buffers_ + slot * kBufLenBytes, speed);
    put(tick_at(slot), tick);
  }

 private:
  std::size_t var_headers_;
  std::size_t session_;
  std::size_t buffers_;

 public:
  // Declared after the offsets so that it is initialized after them, since its size is computed
  // from buffers_.
  std::vector<std::byte> bytes;
};

// Each read can be watched: `on_read` sees its offset and length before the copy is made.
class FakeAccess final : public testing::MemoryPageAccess {
 public:
  explicit FakeAccess(TestPage& page) : MemoryPageAccess(page.bytes) {}

  std::expected<void, std::string> read(std::size_t offset,
                                        std::span<std::byte> into) const override {
    // Running the hook before the copy lets a test rewrite the page so that the copy sees bytes
    // newer than the header the client read.
    if (on_read) on_read(offset, into.size());
    return MemoryPageAccess::read(offset, into);
  }
  // Records the requested timeout and passes on_wait the number of waits so far, counted from 1
  // across every read on this access.
  void wait_for_data(milliseconds timeout) override {
    waits.push_back(timeout);
    if (on_wait) on_wait(waits.size());
  }

  std::function<void(std::size_t, std::size_t)> on_read;
  std::function<void(std::size_t)> on_wait;
  std::vector<milliseconds> waits;
};

// Speed at offset 0 of each buffer, type 4, which the tests read with read_var_f32.
const std::vector<TestVar> kSpeedOnly = {{"Speed", 4, 0}};

class IRacingReader : public ::testing::Test {
 protected:
  IRacingClient attach() {
    auto access = std::make_unique<FakeAccess>(page);
    // The client takes ownership; this pointer stays usable while the returned client lives, and
    // the hooks are set through it.
    fake = access.get();
    // The clock lambda makes wall_now the client's wall time, so tests can move it.
    auto client = IRacingClient::attach(std::move(access), [this] { return wall_now; });
    EXPECT_TRUE(client) << client.error();
    return std::move(*client);
  }

  // Reads with a deadline far enough away that only the page decides the outcome.
  static std::expected<IRacingFrame, IRacingReadError> read(IRacingClient& client) {
    return read_iracing_frame(client, steady_clock::now() + 10s);
  }

  TestPage page{kSpeedOnly};
  FakeAccess* fake = nullptr;
  system_clock::time_point wall_now = system_clock::now();
};

TEST_F(IRacingReader, AttachRefusesSmallPagesAndOtherVersions) {
  // With no variables the header is 112 bytes long; 111 is one byte short.
  TestPage small_page{{}};
  small_page.bytes.resize(111);
  auto small = IRacingClient::attach(std::make_unique<FakeAccess>(small_page));
  ASSERT_FALSE(small);
  EXPECT_THAT(small.error(), ::testing::HasSubstr("111 bytes"));

  page.put(kVer, 1);
  auto old = IRacingClient::attach(std::make_unique<FakeAccess>(page));
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error(), "iRacing SDK version mismatch: expected 2, received 1");
}

TEST_F(IRacingReader, FirstReadNotesTheTickAndReturnsTheNextSample) {
  // Tick 10 is already in the page at attach, so the first read treats it as seen: wait 1 finds
  // nothing, wait 2 publishes tick 11 in slot 1, and that sample is returned after two waits.
  page.publish(0, 10, 1.0f);
  auto client = attach();
  fake->on_wait = [this](std::size_t wait) {
    if (wait == 2) page.publish(1, 11, 2.0f);
  };
  const auto frame = read(client);
  ASSERT_TRUE(frame);
  EXPECT_EQ(read_var_f32(*frame, "Speed"), 2.0f);
  EXPECT_EQ(frame->header.var_buf[1].tick_count, 11);
  EXPECT_EQ(fake->waits.size(), 2u);

  // The same sample is not handed out twice.
  fake->on_wait = [this](std::size_t wait) {
    // The wait count continues across reads, so wait 3 is the second read's first wait.
    if (wait == 3) page.publish(2, 12, 3.0f);
  };
  EXPECT_EQ(read_var_f32(*read(client), "Speed"), 3.0f);
}

TEST_F(IRacingReader, PicksTheNewestBufferInUse) {
  struct Case {
    std::int32_t num_buf;
    std::array<std::int32_t, 4> ticks;
    float expected_speed;  // each buffer holds its slot number as speed
  };
  // Only the first num_buf slots count, the highest tick wins and the earlier slot wins a tie: {3,
  // {10,12,12,99}} ignores slot 3's 99 and picks slot 1 over slot 2. A count of 1 or 0 reads slot
  // 0 alone.
  const std::vector<Case> cases = {
      {1, {5, 9, 9, 9}, 0.0f}, {0, {5, 9, 9, 9}, 0.0f}, {3, {10, 12, 12, 99}, 1.0f},
      {4, {5, 9, 7, 3}, 1.0f}, {4, {5, 6, 7, 8}, 3.0f},
  };
  for (const auto& c : cases) {
    TestPage p{kSpeedOnly, c.num_buf};
    for (std::size_t slot = 0; slot < 4; ++slot) {
      p.publish(slot, c.ticks[slot], static_cast<float>(slot));
    }
    auto client = IRacingClient::attach(std::make_unique<FakeAccess>(p)).value();
    // A deadline already reached gives up without waiting once the ticks are noted.
    EXPECT_FALSE(read_iracing_frame(client, steady_clock::now()));  // notes the current tick
    // Adding 100 to every tick keeps their order and makes each newer than the tick noted.
    for (std::size_t slot = 0; slot < 4; ++slot) p.put(tick_at(slot), c.ticks[slot] + 100);
    const auto frame = read_iracing_frame(client, steady_clock::now());
    ASSERT_TRUE(frame) << "num_buf " << c.num_buf;
    EXPECT_EQ(read_var_f32(*frame, "Speed"), c.expected_speed) << "num_buf " << c.num_buf;
  }
}

TEST_F(IRacingReader, ConnectedTestFollowsStatusAndWallClock) {
  page.publish(0, 1, 0.0f);
  auto client = attach();
  EXPECT_TRUE(iracing_connected(client));  // no sample seen yet
  fake->on_wait = [this](std::size_t) { page.publish(0, 2, 0.0f); };
  ASSERT_TRUE(read(client));

  // With the sample taken at wall time T, T + 29 s is connected and T + 30 s is not; T − 1 s is
  // not, and T again is.
  wall_now += 29s;
  EXPECT_TRUE(iracing_connected(client));
  wall_now += 1s;
  EXPECT_FALSE(iracing_connected(client));
  wall_now -= 31s;  // set back before the last sample
  EXPECT_FALSE(iracing_connected(client));
  const auto stalled = read(client);
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error().kind, IRacingReadError::Kind::NotConnected);

  wall_now += 1s;
  EXPECT_TRUE(iracing_connected(client));
  // Clearing the status drops the connection even with the last sample 0 s old.
  page.put(kStatus, 0);
  EXPECT_FALSE(iracing_connected(client));
}

TEST_F(IRacingReader, ClearedStatusEndsTheReadWithoutWaiting) {
  page.put(kStatus, 2);  // other bits do not count
  auto client = attach();
  const auto frame = read(client);
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, IRacingReadError::Kind::NotConnected);
  // The status is checked before any wait, so none is recorded.
  EXPECT_TRUE(fake->waits.empty());
}

TEST_F(IRacingReader, GivesUpAtTheDeadlineWithBoundedWaits) {
  auto client = attach();
  const auto start = steady_clock::now();
  const auto frame = read_iracing_frame(client, start + 300ms);
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, IRacingReadError::Kind::Abandoned);
  // The fake wait returns at once, so the client loops on the steady clock; each wait asks at most
  // 250 ms, so a 300 ms deadline takes at least two.
  EXPECT_GE(fake->waits.size(), 2u);
  for (auto wait : fake->waits) EXPECT_LE(wait, 250ms);
}

TEST_F(IRacingReader, StopRequestEndsTheWaitInShortSlices) {
  auto client = attach();
  std::stop_source stop;
  fake->on_wait = [&](std::size_t wait) {
    // Stop is requested during the third wait and the read ends right after it, so the token is
    // checked between waits.
    if (wait == 3) stop.request_stop();
  };
  const auto frame = read_iracing_frame(client, steady_clock::now() + 10s, stop.get_token());
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error().kind, IRacingReadError::Kind::Abandoned);
  EXPECT_EQ(fake->waits.size(), 3u);
  for (auto wait : fake->waits) EXPECT_LE(wait, 50ms);
}

// A buffer rewritten while it is copied must not be handed out.
TEST_F(IRacingReader, TornCopiesAreTakenAgainOrSkipped) {
  TestPage single{kSpeedOnly, 1};
  single.publish(0, 1, 1.0f);
  auto access = std::make_unique<FakeAccess>(single);
  FakeAccess& game = *access;
  auto client = IRacingClient::attach(std::move(access)).value();
  // A single buffer, so each publication rewrites the very buffer being copied.
  ASSERT_FALSE(read_iracing_frame(client, steady_clock::now()));  // notes tick 1

  // Pass 1: the game publishes between the read of the header and the copy of the buffer, so the
  // copy does not match the header and is taken again.
  const std::size_t buffer = single.buffer_offset(0);
  single.publish(0, 2, 2.0f);
  int buffer_reads = 0;
  // The header says tick 2; just before the copy the hook publishes tick 3, so the copy holds
  // speed 3 under tick 2. The client reads the header again and copies tick 3 cleanly, with no
  // wait allowed by the deadline.
  game.on_read = [&](std::size_t offset, std::size_t) {
    if (offset != buffer) return;
    if (++buffer_reads == 1) single.publish(0, 3, 3.0f);
  };
  auto frame = read_iracing_frame(client, steady_clock::now());
  ASSERT_TRUE(frame);
  EXPECT_EQ(read_var_f32(*frame, "Speed"), 3.0f);
  EXPECT_EQ(frame->header.var_buf[0].tick_count, 3);

  // Pass 2: both copies are torn; the sample is skipped and the next clean one is returned.
  single.publish(0, 4, 4.0f);
  buffer_reads = 0;
  // Header tick 4, first copy sees tick 5; retried header tick 5, second copy sees tick 6: two
  // torn copies, so the sample is dropped.
  game.on_read = [&](std::size_t offset, std::size_t) {
    if (offset != buffer) return;
    ++buffer_reads;
    if (buffer_reads == 1) single.publish(0, 5, 5.0f);
    if (buffer_reads == 2) single.publish(0, 6, 6.0f);
  };
  // Clearing the hook at the wait lets the next copy, of tick 6, go through untouched.
  game.on_wait = [&](std::size_t) { game.on_read = nullptr; };
  frame = read(client);
  ASSERT_TRUE(frame);
  EXPECT_EQ(read_var_f32(*frame, "Speed"), 6.0f);
  EXPECT_EQ(frame->header.var_buf[0].tick_count, 6);
}

// Whoever made the page may shrink it while the client reads: whichever part the client reads
// next past the new end, the read ends with the page unreadable and the game counts as gone.
TEST_F(IRacingReader, AShrunkPageIsUnreadable) {
  struct Case {
    const char* what;
    std::size_t size;
    bool header_gone;  // the connected test reads the header alone
  };
  // The page is 640 bytes: 100 cuts the 112-byte header, 200 cuts the variable table at 112 to
  // 256, and 516 leaves 4 of the 32 bytes of the buffer at 512.
  const Case cases[] = {
      {"emptied", 0, true},
      {"header cut", 100, true},
      {"variable table cut", 200, false},
      {"data buffers cut", page.buffer_offset(0) + 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPage shrinking{kSpeedOnly};
    shrinking.publish(0, 1, 1.0f);
    auto access = std::make_unique<FakeAccess>(shrinking);
    FakeAccess& game = *access;
    auto client = IRacingClient::attach(std::move(access)).value();
    game.on_wait = [&](std::size_t) { shrinking.publish(0, 2, 2.0f); };
    // This read notes tick 1 and returns tick 2, published at its wait.
    ASSERT_TRUE(read(client));

    shrinking.publish(0, 3, 3.0f);  // a new sample, so that the data buffer is read too
    shrinking.bytes.resize(c.size);
    // A shrunk page must end the read at once; any wait fails the test.
    game.on_wait = [&](std::size_t) { FAIL() << "waited on a shrunk page"; };
    const auto frame = read(client);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error().kind, IRacingReadError::Kind::Unreadable) << frame.error().message;
    // The connected test stays true whenever the cut leaves the header whole.
    EXPECT_EQ(iracing_connected(client), !c.header_gone);
  }
}

TEST_F(IRacingReader, InconsistentPagesAreRefused) {
  struct Case {
    const char* what;
    std::size_t field;
    std::int32_t value;
    const char* says = "outside the page";
  };
  // The page is 640 bytes. A table at 540 would end at 540 + 144 = 684, and buffer 2 at 632 would
  // end at 664. INT32_MAX counts, offsets and lengths overflow 32-bit sums.
  const std::int32_t size = static_cast<std::int32_t>(page.bytes.size());
  const std::vector<Case> cases = {
      {"variable table past the end", kVarHeaderOffset, size - 100},
      {"negative variable count", kNumVars, -1},
      {"variable table overflowing", kNumVars, INT32_MAX},
      {"negative table offset", kVarHeaderOffset, -144},
      {"session info past the end", kSessionInfoLen, size},
      {"negative session info offset", kSessionInfoOffset, -1},
      {"session info offset overflowing", kSessionInfoOffset, INT32_MAX},
      {"five buffers", kNumBuf, 5, "buffer count 5 is above 4"},
      {"buffer past the end", buf_offset_at(2), size - 8},
      {"negative buffer offset", buf_offset_at(0), -4},
      {"negative buffer length", kBufLen, -1},
      {"huge buffer length", kBufLen, INT32_MAX},
  };
  for (const auto& c : cases) {
    TestPage bad{kSpeedOnly};
    bad.put(c.field, c.value);
    // Attach accepts each page; the inconsistency is reported by the first read.
    auto client = IRacingClient::attach(std::make_unique<FakeAccess>(bad)).value();
    const auto frame = read_iracing_frame(client, steady_clock::now() + 10s);
    ASSERT_FALSE(frame) << c.what;
    EXPECT_EQ(frame.error().kind, IRacingReadError::Kind::PageRefused) << c.what;
    EXPECT_THAT(frame.error().message, ::testing::HasSubstr(c.says))
        << c.what << ": " << frame.error().message;
  }
}

TEST_F(IRacingReader, BuffersNotInUseAreNotChecked) {
  TestPage two{kSpeedOnly, 2};
  // An offset of −1 is refused in a slot in use, as the negative buffer offset case shows; slot 3
  // is beyond num_buf 2.
  two.put(buf_offset_at(3), -1);
  two.publish(1, 5, 1.0f);
  auto client = IRacingClient::attach(std::make_unique<FakeAccess>(two)).value();
  ASSERT_FALSE(read_iracing_frame(client, steady_clock::now()));
  two.publish(1, 6, 1.5f);
  EXPECT_EQ(read_var_f32(*read_iracing_frame(client, steady_clock::now()), "Speed"), 1.5f);
}

TEST_F(IRacingReader, VariableTableSkipsUnknownTypesAndFollowsThePage) {
  // Broken, with type 7, is left out of the table; of the two Speed headers only one survives.
  TestPage p{{{"Speed", 4, 0}, {"Broken", 7, 4}, {"RPM", 5, 8}, {"Speed", 4, 4}}};
  auto access = std::make_unique<FakeAccess>(p);
  FakeAccess& game = *access;
  auto client = IRacingClient::attach(std::move(access)).value();
  // Slot 0 still holds tick 0, which this read notes.
  ASSERT_FALSE(read_iracing_frame(client, steady_clock::now()));

  game.on_wait = [&](std::size_t) { p.publish(0, 50, 0.0f); };
  auto frame = read(client);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->vars->count("Broken"), 0u);
  ASSERT_EQ(frame->vars->count("RPM"), 1u);
  EXPECT_EQ(frame->vars->at("RPM").var_type, VarType::Double);
  EXPECT_EQ(frame->vars->at("Speed").offset, 4);  // the later header of a name wins
  const auto first_table = frame->vars;

  game.on_wait = [&](std::size_t) { p.publish(0, 51, 0.0f); };
  frame = read(client);
  EXPECT_EQ(frame->vars, first_table);  // unchanged headers: the same table

  // Changing header 1 in place makes the next read build a new table.
  p.write_var_header(1, {"Gear", 2, 12});
  game.on_wait = [&](std::size_t) { p.publish(0, 52, 0.0f); };
  frame = read(client);
  EXPECT_EQ(frame->vars->count("Gear"), 1u);
  EXPECT_EQ(first_table->count("Gear"), 0u);  // frames already handed out keep their table
}

class IRacingSessionInfo : public IRacingReader {
 protected:
  // Publishes the next sample and reads it.
  IRacingFrame next(IRacingClient& client) {
    // tick starts at 1, so the first call publishes tick 2 in slot 0; fake is set by attach, so
    // attach must come first.
    fake->on_wait = [this](std::size_t) { page.publish(0, ++tick, 0.0f); };
    auto frame = read(client);
    EXPECT_TRUE(frame);
    return *frame;
  }

  // Captures lines logged to the reader's target, for counting how often a rejection is logged.
  logging::testing::LogCapture log{logging::targets::gaugelet_iracing};
  std::int32_t tick = 1;
};

TEST_F(IRacingSessionInfo, ParsedOncePerUpdateCounter) {
  page.set_session_info("WeekendInfo:\n  TrackName: spa\n", 1);
  auto client = attach();
  const auto first = next(client);
  ASSERT_TRUE(first.session_info);
  EXPECT_EQ((*first.session_info)["WeekendInfo"]["TrackName"].as<std::string>(), "spa");

  page.set_session_info("WeekendInfo:\n  TrackName: monza\n", 1);  // same counter: cached
  EXPECT_EQ(next(client).session_info, first.session_info);

  // A new counter makes the client parse again, picking up the text written under the old counter.
  page.set_session_info("WeekendInfo:\n  TrackName: monza\n", 2);
  const auto changed = next(client);
  EXPECT_EQ((*changed.session_info)["WeekendInfo"]["TrackName"].as<std::string>(), "monza");
}

TEST_F(IRacingSessionInfo, TextIsCp1252AndEndsAtItsFirstNul) {
  // The length 21 is given because the literal holds a NUL at byte 11; the length field says 21,
  // yet everything from the NUL on, including the unclosed bracket, is ignored.
  page.set_session_info(std::string("Driver: \x80\x81x\0Broken: [", 21), 1);
  auto client = attach();
  const auto frame = next(client);
  ASSERT_TRUE(frame.session_info);
  // Bytes 0x80 and 0x81 come out as the euro sign and a space, as the expected value shows.
  EXPECT_EQ((*frame.session_info)["Driver"].as<std::string>(), "\u20AC x");
}

TEST_F(IRacingSessionInfo, RejectedTextStillYieldsFramesAndIsLoggedOncePerCounter) {
  page.set_session_info("Drivers: [unclosed\n", 1);
  auto client = attach();
  // Invalid text still gives frames, without session info; the second read under counter 1 logs
  // nothing more.
  EXPECT_EQ(next(client).session_info, nullptr);
  EXPECT_EQ(next(client).session_info, nullptr);

  // Empty text under a new counter is rejected and logged under that counter.
  page.set_session_info("", 2);
  EXPECT_EQ(next(client).session_info, nullptr);

  const auto count = [&](std::string_view needle) {
    return std::ranges::count_if(
        log.texts(), [&](const std::string& line) { return line.find(needle) != line.npos; });
  };
  EXPECT_EQ(count("not valid YAML (update 1)"), 1);
  EXPECT_EQ(count("did not contain any items (update 2)"), 1);
}

// Texts on which reading every document would never end; each still yields its frame.
TEST_F(IRacingSessionInfo, MalformedTextsNeitherHangNorSuppressFrames) {
  auto client = attach();
  std::int32_t update = 10;
  // The counter moves from 11 to 15, one per text, so each text is parsed; every frame must still
  // arrive carrying its counter.
  for (const char* text : {",", ", 2\n\x80\x81", "{:", "[:", "a: 1\n---\n,"}) {
    page.set_session_info(text, ++update);
    const auto frame = next(client);
    EXPECT_EQ(frame.header.session_info_update, update) << text;
  }
}

}  // namespace
}  // namespace gaugelet
