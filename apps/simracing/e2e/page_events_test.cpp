// Events reach the page only while it listens to them: car states stream from a playing test
// recording all the time, and the page is handed one only while a handler of it waits for them.
// Every event the program hands the page is a "drevane:event" on the document, which the test
// counts in the page itself.
#include "concurrency/testing/eventually.hpp"
#include "scenario.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Counts the car states handed to the page from now on (window.__delivered).
constexpr const char* kCountDeliveries = R"JS(
  window.__delivered = 0;
  document.addEventListener('drevane:event', (event) => {
    if (JSON.parse(event.detail).event === 'car_state') window.__delivered++;
  });
  return true;
)JS";

class PageEvents : public Scenario {
 protected:
  nlohmann::json delivered() {
    const auto count = page().run("return window.__delivered;");
    return count ? *count : nlohmann::json(count.error());
  }
  // What the page is handed over a second in which car states stream at about 60 a second.
  nlohmann::json delivered_within_a_second() {
    EXPECT_TRUE(page().run("window.__delivered = 0; return true;"));
    std::this_thread::sleep_for(1s);
    return delivered();
  }
  ::testing::AssertionResult listen() {
    const auto listening = page().run_async(R"JS(
      const done = arguments[0];
      window.__DREVANE__.listen('car_state', () => {}).then((id) => {
        window.__listener = id;
        done(true);
      }, (error) => done(String(error)));
    )JS");
    if (listening && *listening == true) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "listen: " << (listening ? listening->dump() : listening.error());
  }
  size_t car_states_sent() {
    size_t count = 0;
    const std::string text = log();
    for (auto at = text.find("car_state {"); at != std::string::npos;
         at = text.find("car_state {", at + 1)) {
      ++count;
    }
    return count;
  }
};

TEST_F(PageEvents, CarStatesReachThePageOnlyWhileItListens) {
  ASSERT_TRUE(open_home());
  ASSERT_TRUE(play_test_recording("Engine"));
  // The program sends car states from now on, whether or not the page listens.
  ASSERT_TRUE(concurrency::testing::eventually([&] { return car_states_sent() > 10; }, 20s))
      << log();
  ASSERT_EQ(page().run(kCountDeliveries), nlohmann::json(true));
  EXPECT_EQ(delivered_within_a_second(), 0) << "no handler listens";

  ASSERT_TRUE(listen());
  EXPECT_TRUE(page().wait_until("return window.__delivered > 10;")) << delivered();

  // Once unlisten has answered, nothing more comes.
  const auto unlistened = page().run_async(R"JS(
    const done = arguments[0];
    window.__DREVANE__.unlisten('car_state', window.__listener).then(() => done(true),
                                                                     (error) => done(String(error)));
  )JS");
  ASSERT_EQ(unlistened, nlohmann::json(true));
  EXPECT_EQ(delivered_within_a_second(), 0) << "after unlisten";

  // A reload takes the page's listeners with it.
  ASSERT_TRUE(listen());
  ASSERT_TRUE(page().run("location.reload(); return true;"));
  ASSERT_TRUE(
      page().wait_until("return document.readyState === 'complete' && !!window.__DREVANE__ && "
                        "window.__delivered === undefined;"));
  ASSERT_EQ(page().run(kCountDeliveries), nlohmann::json(true));
  const size_t sent_before = car_states_sent();
  EXPECT_EQ(delivered_within_a_second(), 0) << "after a reload";
  EXPECT_GT(car_states_sent(), sent_before) << "the car states kept coming meanwhile";
}

}  // namespace
}  // namespace e2e
