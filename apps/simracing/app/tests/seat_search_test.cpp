/*
 * Drives find_seat against a scripted audio host and checks both the chosen seat and the exact
 * lines it prints. The table of cases covers a proper 8-channel seat, a seat set to stereo, the
 * debug device alone, two names with the seat word, a different letter case and no devices.
 * Separate tests cover host failures while listing, while naming and while reading a
 * configuration, plus the two error texts.
 */
#include "app/seat_search.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/testing/scripted_audio_host.hpp"

namespace app {
namespace {

using platform::OutputConfig;
using platform::SampleFormat;
using Device = platform::testing::ScriptedAudioHost::Device;
using effects::SeatKind;

constexpr char kSeatName[] = "Speakers (Brannoc Seat 8ch)";

// Every scripted device gets 48000 frames per second in the F32 format; only the name and the
// channel count vary. A missing name makes the host fail to read it.
Device device(std::optional<std::string> name, std::uint16_t channels) {
  return Device{std::move(name), OutputConfig{channels, 48000, SampleFormat::F32, std::nullopt}};
}

struct SearchCase {
  std::string what;
  std::vector<Device> devices;
  std::optional<SeatKind> kind;  // absent: NoDeviceFoundError
  std::string device_name;
  std::string printed;
};

class SeatSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(SeatSearch, PicksTheSeatAndPrintsItsFindings) {
  const SearchCase& c = GetParam();
  platform::testing::ScriptedAudioHost host(c.devices);
  std::ostringstream out;
  const auto result = find_seat(host, out);
  EXPECT_EQ(out.str(), c.printed);
  if (c.kind) {
    ASSERT_TRUE(result.has_value()) << display(result.error());
    EXPECT_EQ(result->seat, (effects::Seat{*c.kind, c.device_name}));
    EXPECT_EQ(result->device.name, c.device_name);
    // On success the config's channel count must equal the seat kind's, which is the rule
    // find_seat chooses by.
    EXPECT_EQ(result->config.channels, effects::channel_count(*c.kind));
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              SeatSearchError(NoDeviceFoundError{"No matching device found for any seat"}));
  }
}

// In SeatSetToStereoIsRefused the seat is found, but its 2 channels are not 8, so no line reports
// it. The debug name is then absent, so its lookup prints the list. In OnlyTheFirstSeatNameIsTried
// the 8-channel device B is never looked up, because the candidate name comes from the first
// match, A. In LetterCaseCounts the word match is case-sensitive, so the seat candidate's name is
// empty. Each test is named after its case's what field.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeatSearch,
    testing::Values(
        SearchCase{"SeatWithEightChannels",
                   {device("Speakers (Realtek)", 2), device(kSeatName, 8)},
                   SeatKind::EightChannelSeat,
                   kSeatName,
                   "Found matching output device: \"Speakers (Brannoc Seat 8ch)\"\n"},
        SearchCase{"SeatSetToStereoIsRefused",
                   {device("Speakers (Realtek)", 2), device(kSeatName, 2)},
                   std::nullopt,
                   "",
                   "Found matching output device: \"Speakers (Brannoc Seat 8ch)\"\n"
                   "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" "
                   "[channels: 2]\n"
                   "Available output devices: Speakers (Realtek), Speakers (Brannoc Seat 8ch)\n"},
        SearchCase{"OnlyTheDebugDevice",
                   {device("Debug Brannoc (Realtek(R) Audio)", 2)},
                   SeatKind::HeadPhones,
                   "Debug Brannoc (Realtek(R) Audio)",
                   "Found matching output device: \"Debug Brannoc (Realtek(R) Audio)\"\n"
                   "Found matching output device: \"Debug Brannoc (Realtek(R) Audio)\"\n"},
        SearchCase{"OnlyTheFirstSeatNameIsTried",
                   {device("Brannoc A", 2), device("Brannoc B", 8)},
                   std::nullopt,
                   "",
                   "Found matching output device: \"Brannoc A\"\n"
                   "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" "
                   "[channels: 2]\n"
                   "Available output devices: Brannoc A, Brannoc B\n"},
        SearchCase{"LetterCaseCounts",
                   {device("BRANNOC seat", 8)},
                   std::nullopt,
                   "",
                   "No matching output device found for: \"\" [channels: 8]\n"
                   "Available output devices: BRANNOC seat\n"
                   "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" "
                   "[channels: 2]\n"
                   "Available output devices: BRANNOC seat\n"},
        SearchCase{"NoDeviceAtAll",
                   {},
                   std::nullopt,
                   "",
                   "No matching output device found for: \"\" [channels: 8]\n"
                   "Available output devices: \n"
                   "No matching output device found for: \"Debug Brannoc (Realtek(R) Audio)\" "
                   "[channels: 2]\n"
                   "Available output devices: \n"}),
    [](const auto& info) { return info.param.what; });

// The chooser skips the unnamed first device and takes the second, but find_device reads names
// from index 0 and fails on the first one.
TEST(SeatSearchFailures, UnreadableNameIsPassedOverWhileChoosingButFailsTheSearch) {
  platform::testing::ScriptedAudioHost host({device(std::nullopt, 8), device(kSeatName, 8)});
  std::ostringstream out;
  const auto result = find_seat(host, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(display(result.error()), "Failed to get output device name");
}

// Nothing is printed, because the debug lookup's count query fails before any line is written.
TEST(SeatSearchFailures, FailedListingLeavesOnlyTheDebugCandidateThenFailsTheSearch) {
  platform::testing::ScriptedAudioHost host({device(kSeatName, 8)});
  host.set_listing_fails(true);
  std::ostringstream out;
  const auto result = find_seat(host, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(display(result.error()), "Failed to get output devices");
  EXPECT_EQ(out.str(), "");
}

// The name matches, so the search gets as far as the configuration read, which fails.
TEST(SeatSearchFailures, UnreadableConfigurationFailsTheSearch) {
  platform::testing::ScriptedAudioHost host(
      {Device{kSeatName, std::unexpected(std::string("device vanished"))}});
  std::ostringstream out;
  const auto result = find_seat(host, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(display(result.error()), "Failed to get default output config");
}

TEST(SeatSearchErrorText, DisplayAndDebugForms) {
  const NoDeviceFoundError error{"No matching device found for any seat"};
  EXPECT_EQ(display(SeatSearchError(error)),
            "NoDeviceFoundError: No matching device found for any seat");
  EXPECT_EQ(debug(error),
            "NoDeviceFoundError { message: \"No matching device found for any seat\" }");
}

}  // namespace
}  // namespace app
