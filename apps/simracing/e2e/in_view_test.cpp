// What the user sees in the real window: each start lands on its page (the tour on the first, the
// home page on the next), the tour's first card and the cards beside the home page's panel stand
// inside the window at its default size and smaller ones down to its minimum, and the tour's video
// plays with the media plugins installed beside the web view, round after round.
#include <array>
#include <chrono>
#include <filesystem>
#include <string>

#include "scenario.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The window's default size first, then a window 1000 px high and the window's minimum.
constexpr std::array kDefaultDownToMinimum{WindowSize{1360, 1285}, WindowSize{1360, 1000},
                                           WindowSize{800, 600}};

class InView : public Scenario {
 protected:
  // Waits until the tour's video plays: a frame to show, its time moving on, no error; then until
  // its next round plays, in the new video element the page loops it with.
  ::testing::AssertionResult video_plays() {
    const auto ready = page().wait_for(R"JS(
      const video = document.querySelector('video');
      if (!video) return false;
      if (video.error) return { error: video.error.code, message: video.error.message };
      window.__e2e_first_video = video;
      return video.readyState >= 2 ? { time: video.currentTime, source: video.currentSrc } : false;
    )JS");
    if (!ready) return ::testing::AssertionFailure() << "no frame of the video: " << ready.error();
    if (ready->contains("error")) {
      return ::testing::AssertionFailure() << "the video failed: " << ready->dump();
    }
    const auto moved = page().wait_for(R"JS(
      const video = document.querySelector('video');
      return !video.error && video.currentTime > arguments[0];
    )JS",
                                       {(*ready)["time"]});
    if (!moved) return ::testing::AssertionFailure() << "the video stands still: " << moved.error();
    // A round lasts about 3.5 s.
    const auto next_round = page().wait_for(R"JS(
      const video = document.querySelector('video');
      if (video?.error) return { error: video.error.code, message: video.error.message };
      return video !== null && video !== window.__e2e_first_video && video.currentTime > 0;
    )JS",
                                            nlohmann::json::array(), std::chrono::seconds(15));
    if (!next_round) {
      return ::testing::AssertionFailure() << "no next round of the video: " << next_round.error();
    }
    if (next_round->contains("error")) {
      return ::testing::AssertionFailure() << "the next round failed: " << next_round->dump();
    }
    return ::testing::AssertionSuccess();
  }

  // Closes the card showing `title` with its close image.
  ::testing::AssertionResult close_card(const std::string& title) {
    return page().wait_until(R"JS(
      const card = [...document.querySelectorAll('[role=alertdialog]')].find(
          (el) => el.textContent.includes(arguments[0]));
      const close = card?.querySelector('img[alt=Close]')?.closest('button');
      if (!close) return false;
      e2e.click(close);
      return true;
    )JS",
                             {title});
  }
};

TEST_F(InView, TourOnTheFirstStartWithItsCardInSightAndItsVideoPlayingThenHomeOnTheNext) {
  ASSERT_TRUE(page().wait_for_text("Start Tour"));
  EXPECT_EQ(page().path(), "/on-boarding/");
  EXPECT_TRUE(video_plays());
  for (const auto size : kDefaultDownToMinimum) {
    ASSERT_TRUE(resize_window(size));
    EXPECT_TRUE(page().in_view("Test connection")) << size.name();
    screenshot("tour-" + size.name());
  }

  // The next start on the same home: the home page, as the user left it.
  ASSERT_NO_FATAL_FAILURE(restart_program());
  ASSERT_TRUE(page().wait_for_text("General Setup"));
  EXPECT_EQ(page().path(), "/");
  EXPECT_FALSE(page().shows("Not Found"));
  EXPECT_TRUE(page().in_view("General Setup"));
  screenshot("second-start");
}

TEST_F(InView, HomeDeleteAndExportCardsStandBesideThePanelInsideTheWindow) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(page().choose("Preset kind", "Custom"));
  ASSERT_TRUE(page().wait_for_text("Immersive AC GT"));
  fs::create_directories(folder() / "exports");

  for (const auto size : kDefaultDownToMinimum) {
    ASSERT_TRUE(resize_window(size));
    ASSERT_TRUE(page().click("Delete"));
    ASSERT_TRUE(page().wait_for_text("Delete Preset"));
    EXPECT_TRUE(page().in_view("Yes")) << size.name();
    EXPECT_TRUE(page().in_view("Cancel")) << size.name();
    screenshot("delete-card-" + size.name());
    ASSERT_TRUE(page().click("Cancel"));

    answer_dialog("save " + (folder() / "exports" / (size.name() + ".json")).string());
    ASSERT_TRUE(page().click("Export"));
    ASSERT_TRUE(page().wait_for_text("Export successfull"));
    EXPECT_TRUE(page().in_view("Go to folder")) << size.name();
    screenshot("export-card-" + size.name());
    ASSERT_TRUE(close_card("Export successfull"));
  }
}

}  // namespace
}  // namespace e2e
