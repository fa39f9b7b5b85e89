/*
 * Tests parse_f1_24_settings on XML text, read_f1_24_settings on a settings file under a Documents
 * folder, and the display and debug texts of settings errors. udp_line wraps a set of udp
 * attributes in the file's element nesting, so each case varies only the attributes. Parsing
 * yields either settings or a SettingsValidationError whose kind and field name the cases compare,
 * and file reading reports I/O failures and validation errors through SettingsError. On POSIX a
 * fixture points XDG_DOCUMENTS_DIR at a per-process temporary folder, so the file tests write only
 * there.
 */
#include "gaugelet/f1_24_settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "logging/testing/environment.hpp"

namespace gaugelet::f1_24 {
namespace {

using Kind = SettingsValidationError::Kind;

// The attributes are inserted as given, so each case must supply already valid XML attribute text.
std::string udp_line(const std::string& attributes) {
  return "<?xml version=\"1.0\"?>\n<hardware_settings_config>\n  <motion>\n"
         "    <udp " +
         attributes + " />\n  </motion>\n</hardware_settings_config>\n";
}

TEST(F124Settings, ReadsTheUdpElement) {
  // Attributes the result does not keep, such as broadcast and yourTelemetry, are accepted
  // alongside the kept ones.
  const auto settings = parse_f1_24_settings(udp_line(
      R"(enabled="true" broadcast="false" ip="127.0.0.1" port="20777" sendRate="60" format="2024" yourTelemetry="restricted" access="public")"));
  ASSERT_TRUE(settings.has_value()) << debug_text(settings.error());
  EXPECT_TRUE(settings->enabled);
  EXPECT_EQ(settings->ip, asio::ip::address_v4::any());  // whatever "ip" the file holds
  EXPECT_EQ(settings->port, 20777);
  EXPECT_EQ(settings->send_rate, 60u);
  EXPECT_EQ(settings->format, "2024");
  EXPECT_EQ(settings->access, "public");
  EXPECT_EQ(debug_text(*settings),
            "Settings { enabled: true, ip: 0.0.0.0, port: 20777, send_rate: 60, "
            "format: Some(\"2024\"), access: Some(\"public\") }");
}

TEST(F124Settings, OptionalTextsAndDisabledStillRead) {
  // A leading plus is accepted on numbers, zero is a valid send rate, absent format and access
  // become empty optionals, and a disabled setting still parses.
  const auto settings =
      parse_f1_24_settings(udp_line(R"(enabled="false" port="+20778" sendRate="+0")"));
  ASSERT_TRUE(settings.has_value());
  EXPECT_FALSE(settings->enabled);
  EXPECT_EQ(settings->port, 20778);
  EXPECT_EQ(settings->send_rate, 0u);
  EXPECT_EQ(settings->format, std::nullopt);
  EXPECT_EQ(settings->access, std::nullopt);
}

TEST(F124Settings, TheFirstUdpElementInDocumentOrderCounts) {
  // Depth does not matter: the udp nested in b comes first in document order, so the later
  // sibling's port 2000 is ignored.
  const auto settings = parse_f1_24_settings(
      R"(<a><b><udp enabled="true" port="1000" sendRate="20"/></b><udp enabled="true" port="2000" sendRate="20"/></a>)");
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->port, 1000);
}

TEST(F124Settings, AttributeErrors) {
  struct Case {
    std::string attributes;
    SettingsValidationError expected;
  };
  // enabled takes only lowercase true or false; port must be plain digits with an optional plus
  // that fit 16 bits, and sendRate plain digits that fit 32 bits. Errors name the field as
  // send_rate, not the attribute name sendRate.
  const std::vector<Case> cases = {
      {R"(port="20777" sendRate="60")", {Kind::MissingField, "enabled"}},
      {R"(enabled="True" port="20777" sendRate="60")", {Kind::InvalidFormat, "enabled"}},
      {R"(enabled="1" port="20777" sendRate="60")", {Kind::InvalidFormat, "enabled"}},
      {R"(enabled="true" sendRate="60")", {Kind::MissingField, "port"}},
      {R"(enabled="true" port="-1" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port="65536" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port="20777a" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port="" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port="+" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port=" 20777" sendRate="60")", {Kind::InvalidFormat, "port"}},
      {R"(enabled="true" port="20777")", {Kind::MissingField, "send_rate"}},
      {R"(enabled="true" port="20777" sendRate="4294967296")", {Kind::InvalidFormat, "send_rate"}},
      {R"(enabled="true" port="20777" sendRate="6.0")", {Kind::InvalidFormat, "send_rate"}},
  };
  for (const auto& c : cases) {
    const auto settings = parse_f1_24_settings(udp_line(c.attributes));
    ASSERT_FALSE(settings.has_value()) << c.attributes;
    EXPECT_EQ(settings.error(), c.expected) << c.attributes;
  }
  // The largest values, 65535 and 4294967295, are accepted, so the rejected values above sit
  // exactly one past each bound.
  EXPECT_TRUE(
      parse_f1_24_settings(udp_line(R"(enabled="true" port="65535" sendRate="4294967295")")));
}

TEST(F124Settings, DocumentErrors) {
  // An unclosed udp element makes the document malformed, which is a ParseError whose debug text
  // carries a quoted message.
  const auto malformed = parse_f1_24_settings("<config><udp enabled=\"true\"></config>");
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().kind, Kind::ParseError);
  EXPECT_TRUE(debug_text(malformed.error()).starts_with("ParseError(\""))
      << debug_text(malformed.error());

  // Empty text is a parse error, not a missing udp element.
  EXPECT_EQ(parse_f1_24_settings("").error().kind, Kind::ParseError);

  // A well-formed document with no udp element reports udp as the missing field.
  const auto no_udp = parse_f1_24_settings("<config><tcp port=\"1\"/></config>");
  ASSERT_FALSE(no_udp.has_value());
  EXPECT_EQ(no_udp.error(), (SettingsValidationError{Kind::MissingField, "udp"}));
}

TEST(F124Settings, ErrorTexts) {
  using K = SettingsError::Kind;
  // Each kind has a fixed display text, and IoError and ValidationError append their detail after
  // a space.
  EXPECT_EQ(display_text({K::MissingDocumentsFolder, {}, {}}), "Missing documents Folder");
  EXPECT_EQ(display_text({K::InvalidPath, {}, {}}), "Invalid Path");
  EXPECT_EQ(display_text({K::IoError, "no such file", {}}), "IoError no such file");
  EXPECT_EQ(display_text({K::ValidationError, {}, {Kind::MissingField, "port"}}),
            "ValidationError MissingField(\"port\")");
  EXPECT_EQ(debug_text(SettingsValidationError{Kind::InvalidFormat, "send_rate"}),
            "InvalidFormat(\"send_rate\")");
}

// These tests point the game's settings file at a temporary Documents folder through
// XDG_DOCUMENTS_DIR. On Windows the Documents folder is the user's known folder, which a test
// must not write into, so they run on POSIX only.
#ifndef _WIN32
class F124SettingsFile : public testing::Test {
 protected:
  // The process id in the folder name keeps concurrent test processes from sharing a folder.
  void SetUp() override {
    documents_ =
        std::filesystem::temp_directory_path() / ("f1-settings-test-" + std::to_string(::getpid()));
    environment_.set("XDG_DOCUMENTS_DIR", documents_.string());
  }
  // Deletes the folder and everything under it after each test.
  void TearDown() override { std::filesystem::remove_all(documents_); }
  std::filesystem::path file() const { return documents_ / settings_relative_path; }

  std::filesystem::path documents_;
  logging::testing::ScopedEnvironment environment_;
};

TEST_F(F124SettingsFile, ReadsTheFileUnderDocuments) {
  std::filesystem::create_directories(file().parent_path());
  std::ofstream(file()) << udp_line(R"(enabled="true" port="20999" sendRate="30")");
  const auto settings = read_f1_24_settings();
  ASSERT_TRUE(settings.has_value()) << display_text(settings.error());
  EXPECT_EQ(settings->port, 20999);
}

TEST_F(F124SettingsFile, MissingUnreadableAndMalformedFilesAreErrors) {
  // With nothing at the path the read fails with IoError, as it does below when a folder stands in
  // the file's place.
  const auto missing = read_f1_24_settings();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, SettingsError::Kind::IoError);

  std::filesystem::create_directories(file());  // a folder where the file should be
  const auto folder = read_f1_24_settings();
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().kind, SettingsError::Kind::IoError);
  // The folder must be removed before a file can be written at the same path.
  std::filesystem::remove(file());

  // A truncated document is read without an I/O error but fails validation, with ParseError
  // inside.
  std::ofstream(file()) << "<hardware_settings_config><udp";
  const auto malformed = read_f1_24_settings();
  ASSERT_FALSE(malformed.has_value());
  EXPECT_EQ(malformed.error().kind, SettingsError::Kind::ValidationError);
  EXPECT_EQ(malformed.error().validation.kind, Kind::ParseError);
}

// A FIFO no one writes would hold the polling thread for good; a link to an endless device or a
// huge file would fill the memory. Each is refused unread.
TEST_F(F124SettingsFile, OnlyARegularFileOfBoundedSizeIsRead) {
  // Padding a valid document with a comment of max_settings_file_size bytes keeps it valid XML, so
  // only its size can cause the refusal.
  const std::string valid = udp_line(R"(enabled="true" port="20777" sendRate="20")");
  std::string padded = valid;
  padded.insert(padded.find("<hardware"),
                "<!--" + std::string(max_settings_file_size, 'x') + "-->\n");
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::string reason;
  };
  // The FIFO and the link to a device are both expected to be refused as not a regular file, and
  // the oversized file by a text naming the 1048576-byte bound.
  const Case cases[] = {
      {"a FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"a file past the bound", [&](const auto& path) { std::ofstream(path) << padded; },
       "the file is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, so a FIFO or link left by one case is gone before the
    // next.
    std::filesystem::remove_all(documents_);
    std::filesystem::create_directories(file().parent_path());
    c.make(file());
    const auto read = read_f1_24_settings();
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(display_text(read.error()), "IoError " + c.reason);
  }
}
#endif

}  // namespace
}  // namespace gaugelet::f1_24
