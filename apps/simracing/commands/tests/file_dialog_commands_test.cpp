// Import and export through the file dialogs: the dialogs asked for, the events, the files written
// and the lines on standard error.
#include <gtest/gtest.h>

#include "command_harness.hpp"

namespace commands::testing {
namespace {

// One row of the import table: the text of the picked file, the payloads the "import_profile"
// event must carry, and how standard error must begin.
struct ImportCase {
  std::string what;
  std::optional<std::string> file;  // absent: the user cancels
  // An empty list means no event may be sent at all, as in the cancelled row.
  std::vector<Json> events;
  // Compared with starts_with, so rows ending in a colon leave the rest of the reader's reason
  // unchecked.
  std::string err_start;
};

// Every row gets a fresh Harness, so events, standard error and the config tree start empty. The
// last check holds for every row: importing hands the preset to the page and never writes it into
// the config folder.
TEST(ImportProfile, HandsThePresetToThePageAndStoresNothing) {
  // 1024 * 1024 spaces plus the two brackets make 1,048,578 bytes. That is a valid empty list just
  // over 1 MiB, so it must be refused by the size limit and not by the parser.
  const std::string big = "[" + std::string(1024 * 1024, ' ') + "]";
  // The legacy list "[]" is valid JSON but is still refused here. A missing isFavourite is refused
  // by name. The cancelled row writes no file and queues no answer, so the dialog returns nothing.
  for (const ImportCase& c : std::vector<ImportCase>{
           {"a preset", kNight, {Json::parse(kNight)}, ""},
           {"a legacy list", "[]", {Json("JSON Error")}, "Failed to deserialize JSON: "},
           {"a preset without isFavourite",
            R"({"profileName":"N","version":2,"author":"","game":"AC","tags":[],"effectSets":[]})",
            {Json("JSON Error")},
            "Failed to deserialize JSON: missing field `isFavourite`"},
           {"a file over 1 MiB", big, {Json("JSON Error")}, "Failed to read file: "},
           {"not UTF-8", "\xff\xfe", {Json("JSON Error")}, "Failed to read file: "},
           {"cancelled", std::nullopt, {}, "No file was selected.\n"},
       }) {
    SCOPED_TRACE(c.what);
    Harness harness;
    // The path is built in every row but is only written and queued as the dialog's answer when
    // the row has a file.
    const auto picked = harness.documents() / "picked.json";
    if (c.file) {
      write_file(picked, *c.file);
      harness.dialogs().answer_next(picked);
    }
    // The command answers null at once. The outcome reaches the page only through the event.
    EXPECT_EQ(harness.table.call("import_profile"), Json(nullptr));
    const auto requests = harness.dialogs().requests();
    // Events and standard error are checked only after this, since they come from the dialog's
    // callback.
    harness.finish_dialogs();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Import profile");
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, "JSON Files");
    EXPECT_EQ(requests[0].filters[0].extensions, std::vector<std::string>{"json"});
    EXPECT_EQ(harness.events.payloads_of("import_profile"), c.events);
    // On failure the whole of standard error is printed, so the actual reason can be seen.
    EXPECT_TRUE(harness.err().starts_with(c.err_start)) << harness.err();
    EXPECT_TRUE(harness.config_tree().empty());
  }
}

// The reason a preset does not read quotes the string of the wrong type it met, decoded: it
// reaches standard error escaped, as one line, and cut short.
TEST(ImportProfile, TheReasonAPresetDoesNotReadIsOneLineOfBoundedLength) {
  const std::string forged = R"(a\n[2026-01-01T00:00:00.000 critical app_lib] forged\u001b[2J)";
  // The second value adds a million 'x' characters, so the message must also be cut short.
  for (const std::string& value : {forged, forged + std::string(1'000'000, 'x')}) {
    SCOPED_TRACE(value.size());
    Harness harness;
    const auto picked = harness.documents() / "picked.json";
    // isFavourite is given as a string, which makes deserialization fail with "invalid type:
    // string" and quote that value.
    write_file(picked, R"({"profileName":"N","version":2,"author":"","game":"AC","tags":[],)"
                       R"("effectSets":[],"isFavourite":")" +
                           value + "\"}");
    harness.dialogs().answer_next(picked);
    EXPECT_EQ(harness.table.call("import_profile"), Json(nullptr));
    harness.finish_dialogs();
    EXPECT_EQ(harness.events.payloads_of("import_profile"), std::vector<Json>{Json("JSON Error")});
    const std::string err = harness.err();
    EXPECT_TRUE(
        err.starts_with("Failed to deserialize JSON: invalid type: string "
                        R"(\"a\n[2026-01-01T00:00:00.000 critical app_lib] forged\u{1b}[2J)"))
        << err;
    // Neither a carriage return nor a raw escape byte may survive in the output.
    EXPECT_EQ(err.find_first_of("\r\x1b"), std::string::npos) << err;
    // The only newline is the last character, so the reason is exactly one line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_LT(err.size(), 400u);
  }
}

// The answered path was never written, so the read fails. The page still gets the same "JSON
// Error" payload as for bad content.
TEST(ImportProfile, AFileThatCannotBeReadGivesJsonError) {
  Harness harness;
  harness.dialogs().answer_next(harness.documents() / "gone.json");
  EXPECT_EQ(harness.table.call("import_profile"), Json(nullptr));
  harness.finish_dialogs();
  EXPECT_EQ(harness.events.payloads_of("import_profile"), std::vector<Json>{Json("JSON Error")});
}

// The target has no .json extension and already holds 5000 bytes. Afterwards it must hold exactly
// kNight, so the write replaces the old content rather than appending or adding an extension.
TEST(DownloadProfile, WritesThePresetWhereTheUserPointsAndThenTellsThePage) {
  Harness harness;
  const auto target = harness.documents() / "exports" / "Night";
  write_file(target, std::string(5000, 'x'));  // replaced entirely
  harness.dialogs().answer_next(target);
  EXPECT_EQ(harness.table.call("download_profile", {{"profile", Json::parse(kNight)}}),
            Json(nullptr));
  const auto requests = harness.dialogs().requests();
  harness.finish_dialogs();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Save File");
  // The suggestion is the preset's profileName as it stands.
  EXPECT_EQ(requests[0].suggested_name, "Night");
  EXPECT_EQ(requests[0].filters[0].name, "JSON Files");
  EXPECT_EQ(read_file(target), kNight);
  EXPECT_EQ(
      harness.events.events(),
      (std::vector<shell::testing::EmittedEvent>{{"download_profile", Json(target.string())}}));
  // Only the target remains in its folder after the write.
  EXPECT_EQ(tree_of(target.parent_path()).size(), 1u);  // no temporary file left behind
}

// The first call has no queued answer, so its dialog is cancelled. The second call answers a path
// inside a folder that does not exist. Neither call may send an event, and the failure is reported
// only on standard error, naming the path.
TEST(DownloadProfile, NothingIsSentWhenTheUserCancelsOrTheFileCannotBeWritten) {
  Harness harness;
  EXPECT_EQ(harness.table.call("download_profile", {{"profile", Json::parse(kNight)}}),
            Json(nullptr));
  const auto unwritable = harness.documents() / "no such folder" / "Night.json";
  harness.dialogs().answer_next(unwritable);
  // The answer comes before the (cancelled) first dialog's callback may have run.
  EXPECT_EQ(harness.table.call("download_profile", {{"profile", Json::parse(kNight)}}),
            Json(nullptr));
  harness.finish_dialogs();
  EXPECT_TRUE(harness.events.events().empty());
  EXPECT_FALSE(std::filesystem::exists(unwritable));
  EXPECT_TRUE(harness.err().starts_with("Failed to write " + unwritable.string() + ": "))
      << harness.err();
}

// A profileName with path separators is not offered as a file name. The dialog still opens, with
// no suggestion.
TEST(DownloadProfile, ATitleThatIsNoPlainFileNameIsNotSuggested) {
  Harness harness;
  Json profile = Json::parse(kNight);
  profile["profileName"] = "../../Night";
  EXPECT_EQ(harness.table.call("download_profile", {{"profile", profile}}), Json(nullptr));
  const auto requests = harness.dialogs().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].suggested_name, std::nullopt);
}

}  // namespace
}  // namespace commands::testing
