// The tour in the real window with a seat board in place, at the window sizes people use (the
// window's minimum, a wide but low laptop's, the first size's width at a laptop's height and a
// full-HD window): at every step the card is whole inside the window with no drawing over it, the
// page does not scroll, and real pointer clicks at the centres of its buttons move the tour back
// and on, from the connection test to the home page.
#include <stdlib.h>

#include <array>
#include <span>
#include <string>

#include "scenario.hpp"

namespace e2e {
namespace {

// The window sizes people use, two to a test so that each test keeps within its time: the
// window's minimum and a wide but low laptop's; the first size's width at a laptop's height and a
// full-HD window.
constexpr std::array kSmallSizes{WindowSize{800, 600}, WindowSize{1360, 690}};
constexpr std::array kLargeSizes{WindowSize{1360, 1000}, WindowSize{1920, 1080}};
constexpr int kLastStep = 5;

class TourWithSeatBoard : public Scenario {
 protected:
  void SetUp() override {
    // The program and everything it starts list the fake board in place of the system's devices.
    setenv("LD_PRELOAD", FAKE_SEAT_BOARD, 1);
    Scenario::SetUp();
  }
  void TearDown() override {
    Scenario::TearDown();
    unsetenv("LD_PRELOAD");
  }

  // Waits until the card of `step` stands still (its entrance over) with the tour's drawings and
  // the background's loaded and decoded: the background's chair is a new picture from the second
  // step on, and a picture not yet decoded has no size or reads transparent.
  ::testing::AssertionResult shows_step(int step) {
    return page().wait_until(R"JS(
      const card = document.querySelector('[data-testid=OnBoardingPage] [role=dialog]');
      if (!card || card.querySelector('header span')?.textContent !== `${arguments[0]}/5`) return false;
      const images = [...document.querySelectorAll('[data-testid=OnBoardingPage] img, [data-background] img')];
      // Each picture's decoding, started once per element and source.
      const decodes = (window.__e2e_decodes ??= new WeakMap());
      const decoded = (img) => {
        if (!img.complete || img.naturalWidth === 0) return false;
        const seen = decodes.get(img);
        if (seen?.src === img.src) return seen.done;
        const decoding = { src: img.src, done: false };
        decodes.set(img, decoding);
        img.decode().then(() => { decoding.done = true; },
                          () => { if (decodes.get(img) === decoding) decodes.delete(img); });
        return false;
      };
      return images.map(decoded).every(Boolean) &&
          card.getAnimations().every((a) => a.playState === 'finished');
    )JS",
                             {step});
  }

  // The card wholly inside the window, no drawing of the tour over it, from the second step on
  // the card and the tour's drawings left of where the background's chair is drawn (its first
  // opaque column), and a page that does not scroll.
  ::testing::AssertionResult card_whole(int step) {
    const auto seen = page().run(R"JS(
      const box = (el) => el.getBoundingClientRect();
      const card = box(document.querySelector('[data-testid=OnBoardingPage] [role=dialog]'));
      const width = document.documentElement.clientWidth;
      const height = document.documentElement.clientHeight;
      const problems = [];
      if (card.left < 0 || card.top < 0 || card.right > width || card.bottom > height) {
        problems.push(`card ${[card.left, card.top, card.right, card.bottom]} outside ${width}x${height}`);
      }
      for (const img of document.querySelectorAll('[data-testid=OnBoardingPage] img')) {
        const b = box(img);
        if (b.left < card.right && card.left < b.right && b.top < card.bottom && card.top < b.bottom) {
          problems.push(`${img.dataset.testid} ${[b.left, b.top, b.right, b.bottom]} over the card`);
        }
      }
      const chair = document.querySelector('[data-background=chair] img');
      if (arguments[0] >= 2 && !chair) problems.push('no chair drawn');
      if (chair) {
        const canvas = document.createElement('canvas');
        canvas.width = chair.naturalWidth;
        canvas.height = chair.naturalHeight;
        const context = canvas.getContext('2d');
        context.drawImage(chair, 0, 0);
        const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
        let first = canvas.width;
        for (let i = 3; i < data.length; i += 4) {
          if (data[i] > 0) first = Math.min(first, ((i - 3) / 4) % canvas.width);
        }
        // Drawn as large as its box holds it, centred (object-fit: contain).
        const frame = box(chair);
        const scale = Math.min(frame.width / canvas.width, frame.height / canvas.height);
        const left = frame.left + (frame.width - canvas.width * scale) / 2 + first * scale;
        const tour = [...document.querySelectorAll('[data-testid=OnBoardingPage] img'),
                      document.querySelector('[data-testid=OnBoardingPage] [role=dialog]')];
        for (const el of tour) {
          const b = box(el);
          if (b.right > left) problems.push(`${el.dataset.testid ?? 'card'} reaches x ${b.right}, on the chair from x ${left}`);
        }
      }
      const root = document.scrollingElement;
      if (root.scrollWidth > width || root.scrollHeight > height) {
        problems.push(`the page scrolls: ${root.scrollWidth}x${root.scrollHeight}`);
      }
      return problems;
    )JS",
                                 {step});
    if (!seen) return ::testing::AssertionFailure() << seen.error();
    if (!seen->empty()) return ::testing::AssertionFailure() << seen->dump();
    return ::testing::AssertionSuccess();
  }

  // At each size in turn, the tour from the connection test to the home page, then again from
  // the menu for the next size.
  void walk_the_tour(std::span<const WindowSize> sizes) {
    ASSERT_TRUE(page().wait_for_text("Start Tour"));
    ASSERT_TRUE(page().collect("is_connected"));
    ASSERT_TRUE(
        page().wait_until("return (window.__e2e_events.is_connected ?? []).includes(true);"))
        << "the connection service never saw the fake board";

    for (const auto size : sizes) {
      SCOPED_TRACE(size.name());
      ASSERT_TRUE(resize_window(size));
      ASSERT_TRUE(shows_step(1));
      EXPECT_TRUE(card_whole(1));
      screenshot("tour-" + size.name() + "-step1");
      ASSERT_TRUE(page().click_with_pointer("Test connection"));

      for (int step = 2; step <= kLastStep; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::string next = step == kLastStep ? "End tour" : "Next step";
        ASSERT_TRUE(shows_step(step));
        EXPECT_TRUE(card_whole(step));
        EXPECT_TRUE(page().in_view(next));
        screenshot("tour-" + size.name() + "-step" + std::to_string(step));
        // Back, on again to this step, then on: the first step's button now shows the last test's
        // outcome, and pressing it tests again.
        ASSERT_TRUE(page().click_with_pointer("Previous step"));
        ASSERT_TRUE(shows_step(step - 1));
        EXPECT_TRUE(card_whole(step - 1));
        ASSERT_TRUE(page().click_with_pointer(step == 2 ? "Connected" : "Next step"));
        ASSERT_TRUE(shows_step(step));
        ASSERT_TRUE(page().click_with_pointer(next));
      }
      ASSERT_TRUE(page().wait_for_text("General Setup"));
      EXPECT_EQ(page().path(), "/");

      // The tour again from the menu, for the next size.
      ASSERT_TRUE(page().click("Menu"));
      ASSERT_TRUE(page().click("ONBOARDING"));
      ASSERT_TRUE(page().wait_for_text("Start Tour"));
    }
  }
};

TEST_F(TourWithSeatBoard, EveryStepFitsSmallWindowsAndPointerClicksMoveItBackAndOn) {
  walk_the_tour(kSmallSizes);
}

TEST_F(TourWithSeatBoard, EveryStepFitsLargeWindowsAndPointerClicksMoveItBackAndOn) {
  walk_the_tour(kLargeSizes);
}

}  // namespace
}  // namespace e2e
