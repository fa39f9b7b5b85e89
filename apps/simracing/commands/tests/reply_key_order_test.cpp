// Answers and the import event as the page receives them: every record with its keys in its own
// order, as the files hold it.
#include <gtest/gtest.h>

#include "seat_fixture.hpp"

namespace commands::testing {
namespace {

// The settings record as stored: effectSetName before gain, and seat before backrest inside gain.
// Each answer below that embeds it must reproduce this exact text.
const std::string kSettings = R"({"effectSetName":"List","gain":{"seat":80,"backrest":50}})";

TEST(ReplyKeyOrder, AnswersAndTheImportEventKeepEachRecordsOrder) {
  struct Case {
    FileTree files;  // written before the call
    std::string command;
    Json arguments;
    std::string answer;
  };
  Harness harness;
  ScriptedSeat seat;
  seat.install(harness);
  // Each case is checked against the exact dumped text, so any change of key order inside a record
  // fails. The last case also shows that set_current_effect_set answers with the snake_case key
  // effect_set_name, although its argument uses effectSetName.
  for (const Case& c : std::vector<Case>{
           {{{"Night.json", kNight}, {"settings.json", kSettings}},
            "load_profiles",
            Json::object(),
            "[" + kNight + "]"},
           {{}, "load_effect_settings", Json::object(), kSettings},
           {{{"List.json", "[" + kNightEffect + "]"}},
            "load_effects_set",
            Json::object(),
            "[" + kSettings + ",[" + kNightEffect + "]]"},
           {{},
            "set_current_effect_set",
            {{"effectSetName", "INTERNAL:IMMERSIVE"}, {"gain", {{"seat", 80}, {"backrest", 50}}}},
            R"({"effect_set_name":"INTERNAL:IMMERSIVE","gain":{"seat":80,"backrest":50}})"},
       }) {
    SCOPED_TRACE(c.command);
    // The files are added to the one config folder shared by all cases. The second case writes
    // nothing and still expects kSettings, so it relies on the settings.json written with the
    // first case.
    harness.write_config(c.files);
    const auto answer = harness.table.call_ordered(c.command, c.arguments);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(answer->dump(), c.answer);
  }

  const auto picked = harness.documents() / "picked.json";
  write_file(picked, kNight);
  // import_profile itself answers null. The picked file's text reaches the page only as an
  // import_profile event, once finish_dialogs has run the pending dialog.
  harness.dialogs().answer_next(picked);
  EXPECT_EQ(harness.table.call("import_profile"), Json(nullptr));
  harness.finish_dialogs();
  EXPECT_EQ(harness.events.texts_of("import_profile"), std::vector<std::string>{kNight});
}

}  // namespace
}  // namespace commands::testing
