/*
 * Tests the board component against FakeHidTransport: the ten-byte report each output
 * configuration encodes, the default table of ten outputs, and the environment variable that picks
 * the legacy product id. It also covers configure_board's sequence of writes, bounded reads and
 * printed lines, and how it stops, warns or goes on after open, write and read failures. A last
 * test runs the real hidapi transport. LegacySwitch sets the variable only for a scope, so tests
 * do not see each other's setting.
 */
#include "board/board.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/testing/fake_hid_transport.hpp"
#include "logging/testing/log_capture.hpp"

namespace board {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::FakeHidTransport;

// The report is copied into a vector so gtest can compare and print it next to the expected bytes.
Bytes bytes_of(const OutputConfigReport& report) { return Bytes(report.begin(), report.end()); }

// The six-byte query written after each output's report, so a full run's writes alternate report,
// query.
const Bytes kQuery{0x01, 0x08, 0x00, 0x00, 0x00, 0x00};

// Sets or unsets BRANNOC_LEGACY_BOARD for one test.
class LegacySwitch {
 public:
  explicit LegacySwitch(const char* value) {
    if (value) {
      ::setenv(kLegacyBoardVariable, value, 1);
    } else {
      ::unsetenv(kLegacyBoardVariable);
    }
  }
  // The variable is always unset here, whatever it held before the switch was made.
  ~LegacySwitch() { ::unsetenv(kLegacyBoardVariable); }
  LegacySwitch(const LegacySwitch&) = delete;
  LegacySwitch& operator=(const LegacySwitch&) = delete;
};

TEST(OutputConfigReport, BytesForATableOfConfigurations) {
  struct Case {
    OutputConfigProps props;
    Bytes report;
  };
  // Each expected report holds output id, input channel and intensivity, then min and max hz high
  // byte first, then the modulation flag as 0 or 1. For example, 20000 becomes 0x4E 0x20, 20
  // becomes 0x00 0x14 and 300 becomes 0x01 0x2C.
  const std::vector<Case> cases{
      {{0, 0, 80, 20, 20000, false}, {0x01, 0x03, 0, 0, 80, 0x00, 0x14, 0x4E, 0x20, 0}},
      {{3, 3, 80, 20, 20000, false}, {0x01, 0x03, 3, 3, 80, 0x00, 0x14, 0x4E, 0x20, 0}},
      {{8, 6, 80, 20, 20000, false}, {0x01, 0x03, 8, 6, 80, 0x00, 0x14, 0x4E, 0x20, 0}},
      {{9, 7, 80, 20, 20000, false}, {0x01, 0x03, 9, 7, 80, 0x00, 0x14, 0x4E, 0x20, 0}},
      // Below 11 becomes 10, above 20000 becomes 20000, for both limits.
      {{1, 1, 80, 5, 30000, false}, {0x01, 0x03, 1, 1, 80, 0x00, 0x0A, 0x4E, 0x20, 0}},
      {{1, 1, 80, 0, 10, false}, {0x01, 0x03, 1, 1, 80, 0x00, 0x0A, 0x00, 0x0A, 0}},
      {{1, 1, 80, 11, 20000, false}, {0x01, 0x03, 1, 1, 80, 0x00, 0x0B, 0x4E, 0x20, 0}},
      {{1, 1, 80, 20001, 65535, true}, {0x01, 0x03, 1, 1, 80, 0x4E, 0x20, 0x4E, 0x20, 1}},
      {{2, 5, 255, 300, 1000, true}, {0x01, 0x03, 2, 5, 255, 0x01, 0x2C, 0x03, 0xE8, 1}},
  };
  for (const auto& [props, report] : cases) {
    // debug(props) names the failing row in the failure message.
    EXPECT_EQ(bytes_of(output_config_report(props)), report) << debug(props);
  }
}

TEST(OutputConfigProps, DebugTextAndTheDefaultTable) {
  const auto outputs = default_output_configuration();
  EXPECT_EQ(debug(outputs[0]),
            "OutputConfigProps { output_id: 0, input_channel: 0, intensivity: 80, min_hz: 20, "
            "max_hz: 20000, amplitude_modulation_enable: false }");
  // Outputs 0 to 7 take inputs 0 to 7; outputs 8 and 9 reuse inputs 6 and 7.
  const std::vector<std::uint8_t> channels{0, 1, 2, 3, 4, 5, 6, 7, 6, 7};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(outputs[i],
              (OutputConfigProps{static_cast<std::uint8_t>(i), channels[i], 80, 20, 20000, false}));
  }
}

TEST(LegacyBoard, SelectedByTheVariableReadAtEachUse) {
  {
    LegacySwitch unset(nullptr);
    EXPECT_FALSE(is_legacy_board());
    EXPECT_EQ(board_product_id(), 0x832B);
  }
  {
    // Presence of the variable, not its value, selects the legacy board: the empty string and "0"
    // both do, and the product id becomes 0x0099.
    LegacySwitch empty("");
    EXPECT_TRUE(is_legacy_board());
    EXPECT_EQ(board_product_id(), 0x0099);
  }
  {
    LegacySwitch zero("0");
    EXPECT_TRUE(is_legacy_board());
  }
  {
    // A value that is not UTF-8 counts as unset.
    LegacySwitch not_utf8("\xff\xfe");
    EXPECT_FALSE(is_legacy_board());
  }
}

// The exact lines of a whole configuration: ten outputs, each with its report, query and a
// bounded read of the answer.
TEST(ConfigureBoard, WritesTheTenOutputsWithTheirQueriesAndLines) {
  LegacySwitch unset(nullptr);
  FakeHidTransport hid;
  // Both product ids are listed, yet with the variable unset only 0x832B is opened.
  hid.set_devices({{0x1FC9, 0x0099}, {0x1FC9, 0x832B}});
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_TRUE(configure_board(hid, out, err));

  EXPECT_EQ(hid.opened(), (std::vector<HidDeviceIds>{{0x1FC9, 0x832B}}));
  EXPECT_EQ(hid.open_devices(), 0u) << "the board is closed at the end";
  std::vector<Bytes> expected_writes;
  std::string expected_out;
  for (const auto& props : default_output_configuration()) {
    const auto report = bytes_of(output_config_report(props));
    expected_writes.push_back(report);
    expected_writes.push_back(kQuery);
    // Each output prints its debug line, a marker, then its report's bytes in decimal; the query
    // is written but never printed.
    expected_out += "Write conf: " + debug(props) + "\nWrite to board\nval: [";
    for (std::size_t i = 0; i < report.size(); ++i) {
      expected_out += (i ? ", " : "") + std::to_string(report[i]);
    }
    expected_out += "], len: 10\n";
  }
  EXPECT_EQ(hid.writes(), expected_writes);
  EXPECT_EQ(out.str(), expected_out);
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(hid.reads().size(), 10u);
  // One read per output follows its query, each bounded at 200 ms; the fake answers each with zero
  // bytes.
  for (const auto& read : hid.reads()) EXPECT_EQ(read.timeout, std::chrono::milliseconds(200));
  // Output 8 reads input 6. Its min of 20 hz appears as 0, 20 and its max of 20000 as 78, 32.
  EXPECT_NE(out.str().find("val: [1, 3, 8, 6, 80, 0, 20, 78, 32, 0], len: 10\n"),
            std::string::npos);
}

TEST(ConfigureBoard, LegacySwitchConfiguresOnlyTheLegacyBoard) {
  FakeHidTransport hid;
  hid.set_devices({{0x1FC9, 0x832B}});
  std::ostringstream out;
  std::ostringstream err;
  {
    LegacySwitch empty("");
    // The fake's own text for an unlisted device is replaced by configure_board's "Error on
    // HIDAPI.open".
    EXPECT_EQ(configure_board(hid, out, err), std::unexpected(std::string("Error on HIDAPI.open")));
    EXPECT_EQ(hid.opened(), (std::vector<HidDeviceIds>{{0x1FC9, 0x0099}}));
  }
  hid.set_devices({{0x1FC9, 0x0099}});
  LegacySwitch set("1");
  EXPECT_TRUE(configure_board(hid, out, err));
  // Ten reports plus ten queries.
  EXPECT_EQ(hid.writes().size(), 20u);
}

TEST(ConfigureBoard, StopsAtTheFirstWriteErrorAndWarns) {
  LegacySwitch unset(nullptr);
  logging::testing::LogCapture log("app_lib::board");
  FakeHidTransport hid;
  hid.set_devices({{0x1FC9, 0x832B}});
  hid.fail_write(4, "Broken pipe");  // the report of output 2
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(configure_board(hid, out, err), std::unexpected(std::string("Broken pipe")));

  const auto writes = hid.writes();
  ASSERT_EQ(writes.size(), 5u) << "no query and nothing after the failed report";
  EXPECT_EQ(writes[4], bytes_of(output_config_report(default_output_configuration()[2])));
  // Only outputs 0 and 1 reached their reads; the failed report is still recorded by the fake.
  EXPECT_EQ(hid.reads().size(), 2u);
  const std::string text = out.str();
  EXPECT_TRUE(text.ends_with("Write conf: " + debug(default_output_configuration()[2]) +
                             "\nWrite to board\n"))
      << text;
  // The board is closed on the error path too.
  EXPECT_EQ(hid.open_devices(), 0u);
  EXPECT_TRUE(log.has_line_starting("Seat board configuration stopped at output 2: Broken pipe"));
}

TEST(ConfigureBoard, ReadErrorsArePrintedAndTheNextOutputFollows) {
  LegacySwitch unset(nullptr);
  FakeHidTransport hid;
  hid.set_devices({{0x1FC9, 0x832B}});
  // A read error does not stop configuration: each of the ten outputs prints one line to err, and
  // all twenty writes still happen.
  hid.set_read_error("Resource temporarily unavailable");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_TRUE(configure_board(hid, out, err));
  EXPECT_EQ(hid.writes().size(), 20u);
  std::string expected_err;
  for (int i = 0; i < 10; ++i) {
    expected_err += "Failed to read from the device: Resource temporarily unavailable\n";
  }
  EXPECT_EQ(err.str(), expected_err);
}

// Most machines have no board: set-up goes on without a word at the default level. Only a board
// that is there but cannot be opened is worth a warning, once per run (see OpenBoard below).
TEST(ConfigureBoard, AMissingBoardIsLoggedAtDebugLevelAndWritesNothing) {
  LegacySwitch unset(nullptr);
  struct Case {
    const char* what;
    std::vector<HidDeviceIds> devices;
    std::optional<std::string> init_error;
    std::string error;
  };
  const std::vector<Case> cases{
      {"no HID device at all", {}, std::nullopt, "Error on HIDAPI.open"},
      {"other HID devices only",
       {{0x046D, 0xC52B}, {0x1FC9, 0x0042}},
       std::nullopt,
       "Error on HIDAPI.open"},
      {"no HID library", {}, "no hidraw", "Error on HIDAPI Creation"},
  };
  for (const auto& [what, devices, init_error, error] : cases) {
    // Capturing from trace up shows the single debug line is the only line at any level.
    logging::testing::LogCapture log({"app_lib::board"}, spdlog::level::trace);
    FakeHidTransport hid;
    hid.set_devices(devices);
    hid.set_init_error(init_error);
    std::ostringstream out;
    std::ostringstream err;
    // The error text separates the cases: a library that cannot initialise gives "HIDAPI
    // Creation", and an absent board gives "HIDAPI.open".
    EXPECT_EQ(configure_board(hid, out, err), std::unexpected(error)) << what;
    EXPECT_TRUE(hid.writes().empty()) << what;
    EXPECT_EQ(out.str(), "") << what;
    EXPECT_EQ(log.lines(), (std::vector<logging::testing::LogLine>{
                               {spdlog::level::debug, "Seat board not configured: " + error}}))
        << what;
  }
}

TEST(WriteOutputConfig, WithoutAnOpenDeviceFailsAfterItsTwoLines) {
  // The board is built with nullptr as its first member, so the write fails only after its two
  // lines are printed.
  Board board{nullptr, kVendorId, kProductId};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(write_output_config(board, default_output_configuration()[0], out, err),
            std::unexpected(std::string("Could not connect to device")));
  EXPECT_EQ(out.str(),
            "Write conf: " + debug(default_output_configuration()[0]) + "\nWrite to board\n");
}

TEST(OpenBoard, AListedBoardThatCannotBeOpenedIsReportedOnceNamingTheRule) {
  logging::testing::LogCapture log("app_lib::board");
  FakeHidTransport hid;
  hid.set_devices({{0x1FC9, 0x832B}});
  hid.set_open_error("Permission denied");
  // Three failed opens on one transport must yield a single warning.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(open_board(hid, kVendorId, kProductId).error(), "Error on HIDAPI.open");
  }
  std::size_t warnings = 0;
  for (const auto& line : log.lines()) {
    // Only lines naming the rules file are counted, so other log lines do not change the tally.
    // The warning must give the ids in lower-case hex and the open error.
    if (line.text.find("60-drevane-seat-board.rules") == std::string::npos) continue;
    ++warnings;
    EXPECT_EQ(line.level, spdlog::level::warn);
    EXPECT_NE(line.text.find("1fc9:832b"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("Permission denied"), std::string::npos) << line.text;
  }
  EXPECT_EQ(warnings, 1u);
}

TEST(IsBoardPresent, LooksForTheVendorAndTheGivenProduct) {
  FakeHidTransport hid;
  // With no devices the answer is false, not an error; only an init failure gives an error.
  EXPECT_EQ(is_board_present(hid, kProductId), false);
  // The first device has the product id but another vendor, so only the exact vendor and product
  // pair matches.
  hid.set_devices({{0x046D, 0x832B}, {0x1FC9, 0x0099}});
  EXPECT_EQ(is_board_present(hid, kProductId), false);
  EXPECT_EQ(is_board_present(hid, kLegacyProductId), true);
  hid.set_init_error("no hidraw");
  EXPECT_EQ(is_board_present(hid, kLegacyProductId), std::unexpected(std::string("no hidraw")));
}

// The system's library answers on any machine: a listing (possibly empty), and no board to open
// with ids that no device has.
TEST(HidapiTransport, ListsTheSystemsDevicesAndRefusesAnAbsentOne) {
  auto hid = hidapi_transport();
  // ASSERT ends the test when listing fails, so the open is tried only once the library answers.
  ASSERT_TRUE(hid->enumerate());
  EXPECT_FALSE(hid->open({0xFFFF, 0xFFFE}));
}

}  // namespace
}  // namespace board
