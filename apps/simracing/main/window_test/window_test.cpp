// The real program under a virtual display, driven through WebKitWebDriver: the front end served
// through the program's scheme, commands and their answers, events, and calls refused from
// another origin. Screenshots go to DREVANE_ARTIFACTS_DIR.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "key_press.hpp"
#include "platform/testing/private_home.hpp"
#include "shell_gtk/testing/webdriver.hpp"

namespace {

using shell_gtk::testing::WebDriver;

// One running program and one WebDriver session serve every test in the suite: SetUpTestSuite
// starts them once and TearDownTestSuite ends them. A test therefore sees what earlier tests left
// behind, such as the injected iframe or a page listener.
class Window : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A home of its own: the web view's storage and the Documents folder stay inside the test.
    home_ = std::filesystem::temp_directory_path() / ("drevane-window-" + std::to_string(getpid()));
    platform::testing::use_private_home(home_);
    // No update address, whatever the build was configured with: the check answers at once.
    setenv("DREVANE_UPDATE_URL", "", 1);
    // Started only after both environment changes above, so the launched program inherits the
    // emptied update variable.
    auto started = WebDriver::start(DREVANE_PROGRAM, {"--automation"});
    ASSERT_TRUE(started.has_value()) << started.error();
    // The driver is moved out of the result and released into a raw static pointer, which
    // TearDownTestSuite deletes. If an assertion above fails, driver_ stays null and every test
    // then fails in SetUp.
    driver_ = std::move(*started).release();
    const auto ready =
        driver_->wait_for("return document.readyState === 'complete' && !!window.__DREVANE__;");
    ASSERT_TRUE(ready.has_value()) << ready.error();
  }
  static void TearDownTestSuite() {
    delete driver_;
    // Reset to null, so SetUp's check catches any use after teardown.
    driver_ = nullptr;
    std::filesystem::remove_all(home_);
  }
  void SetUp() override {
    ASSERT_NE(driver_, nullptr);
    // Returns to the top-level document, because the origin test switches into an iframe and a
    // failed assertion there could leave the session inside it.
    ASSERT_TRUE(driver_->switch_to_frame(nullptr).has_value());
  }

  // Runs the bridge's invoke in the page and turns its promise into JSON: {ok: true, value} on
  // resolve, {ok: false, error} on reject. A test can then compare a whole outcome with one
  // EXPECT_EQ. The script's last argument is the completion callback that execute_async appends.
  static WebDriver::Result invoke(const std::string& command, const nlohmann::json& arguments) {
    return driver_->execute_async(R"JS(
      const [command, args, done] = arguments;
      window.__DREVANE__.invoke(command, args).then(
          (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));
    )JS",
                                  {command, arguments});
  }

  static std::filesystem::path artifact(const std::string& name) {
    return std::filesystem::path(DREVANE_ARTIFACTS_DIR) / name;
  }

  static inline WebDriver* driver_ = nullptr;
  static inline std::filesystem::path home_;
};

TEST_F(Window, ServesTheFrontEndThroughItsOwnScheme) {
  const auto url = driver_->current_url();
  ASSERT_TRUE(url.has_value()) << url.error();
  // The page is loaded from the program's drevane scheme on host localhost, not from a file or
  // http URL.
  EXPECT_TRUE(url->get<std::string>().starts_with("drevane://localhost/")) << *url;
  EXPECT_EQ(driver_->execute("return document.title;"), nlohmann::json("Orvikon TESSARA Quellix"));

  // The page's own script, fetched as the page fetches it: module scripts as text/javascript,
  // with the content security policy; unknown routes answer the page, a missing file nothing.
  const auto served = driver_->execute_async(R"JS(
    const done = arguments[0];
    const script = document.querySelector('script[type=module]').getAttribute('src');
    const describe = (response) => response.text().then((text) => ({
      status: response.status, type: response.headers.get('content-type'),
      policy: response.headers.get('content-security-policy'), length: text.length,
      page: text.includes('<div id="root">') }));
    Promise.all([fetch(script).then(describe), fetch('/settings/shortcuts').then(describe),
                 fetch('/assets/missing.js').then(describe, () => 'refused')]).then(done);
  )JS");
  ASSERT_TRUE(served.has_value()) << served.error();
  // The array follows the order of Promise.all: the module script, the unknown route, then the
  // missing file.
  const auto& script = (*served)[0];
  EXPECT_EQ(script["status"], 200);
  EXPECT_EQ(script["type"], "text/javascript");
  // More than 1000 characters shows that a real script body was served, not an empty answer.
  EXPECT_GT(script["length"].get<int>(), 1000);
  EXPECT_NE(script["policy"].get<std::string>().find("default-src 'self'"), std::string::npos);
  // An unknown route returns the page itself, which is recognised by its root div.
  EXPECT_EQ((*served)[1]["page"], true);
  // The fetch of the missing file rejects instead of resolving with an error status, so the
  // rejection handler yields 'refused'.
  EXPECT_EQ((*served)[2], "refused");

  // Waits until the front end has rendered into root, so the screenshot shows content.
  ASSERT_TRUE(driver_->wait_for("return document.getElementById('root').childElementCount > 0;"));
  // A screenshot right after a change can show the frame before it: wait for two more.
  ASSERT_TRUE(driver_->execute_async(
      "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(arguments[0], 500)));"));
  const auto shot = driver_->screenshot(artifact("window.png"));
  ASSERT_TRUE(shot.has_value()) << shot.error();
  // The returned bytes must begin with the PNG file signature.
  EXPECT_TRUE(shot->starts_with("\x89PNG"));
}

TEST_F(Window, CommandsAnswerAndUnknownOnesAreRefused) {
  EXPECT_EQ(invoke("plugin:app|version", nlohmann::json::object()),
            (nlohmann::json{{"ok", true}, {"value", "0.4.0"}}));
  EXPECT_EQ(invoke("plugin:app|name", nlohmann::json::object()),
            (nlohmann::json{{"ok", true}, {"value", "Orvikon TESSARA Quellix"}}));
  EXPECT_EQ(
      invoke("plugin:path|app_config_dir", nlohmann::json::object()),
      (nlohmann::json{{"ok", true}, {"value", (home_ / ".config/com.brannoc.orvik").string()}}));
  // The check resolves with null under the empty update variable set before the start.
  EXPECT_EQ(invoke("plugin:updater|check", nlohmann::json::object()),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(invoke("no_such_command", nlohmann::json::object()),
            (nlohmann::json{{"ok", false}, {"error", "Unknown command: no_such_command"}}));
  // A known plugin command outside the allowed set gets a different error from the unknown command
  // above.
  EXPECT_EQ(
      invoke("plugin:fs|read_file", {{"path", "/etc/passwd"}}),
      (nlohmann::json{{"ok", false}, {"error", "Plugin call not allowed: plugin:fs|read_file"}}));
  // Each link is refused for its own reason: a file scheme, a newline inside an https link, a
  // newline inside a mailto link, and a length of 20 + 100000 = 100020 bytes against the 8000-byte
  // limit.
  const std::pair<std::string, std::string> refused_links[] = {
      {"file:///etc/passwd", "only http, https and mailto links open"},
      {"https://example.com/\nfoo", "the link contains control characters"},
      {"mailto:a@b.c\n--help", "the link contains control characters"},
      {"https://example.com/" + std::string(100'000, 'a'), "the link is longer than 8000 bytes"},
  };
  for (const auto& [url, error] : refused_links) {
    EXPECT_EQ(invoke("plugin:opener|open_url", {{"url", url}}),
              (nlohmann::json{{"ok", false}, {"error", error}}))
        << url.substr(0, 40);
  }
}

TEST_F(Window, EveryCallIsAnsweredOnceEvenOneTheProgramCannotRead) {
  // A title cut inside a character holds a lone surrogate, which no UTF-8 text can carry.
  const auto cut = driver_->execute_async(R"JS(
    const done = arguments[0];
    const profile = { profileName: 'Night \u{1F3C1}'.slice(0, 7), version: 2, author: 'Me',
                      game: 'AC', tags: [], isFavourite: false, effectSets: [] };
    setTimeout(() => done('no answer within 5 s'), 5000);
    window.__DREVANE__.invoke('save_profile', { profile }).then(
        (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));
  )JS");
  ASSERT_TRUE(cut.has_value()) << cut.error();
  EXPECT_EQ(*cut, (nlohmann::json{{"ok", false},
                                  {"error",
                                   "Call refused: it holds text that is not valid Unicode (a lone "
                                   "surrogate, as when a text is cut inside a character)"}}));

  // Calls that only a page going around its bridge could make: each gets its one reply.
  const auto replies = driver_->execute_async(R"JS(
    const done = arguments[0];
    const calls = [{ id: -1, command: 'plugin:app|version' },
                   { id: 'seven', command: 'plugin:app|version' },
                   { id: 90001, command: 42 }];
    const replies = [];
    document.addEventListener('drevane:reply', (event) => {
      const reply = JSON.parse(event.detail);
      if (calls.some((call) => call.id === reply.id)) replies.push(reply);
    });
    for (const call of calls) {
      document.dispatchEvent(new CustomEvent('drevane:invoke', { detail: JSON.stringify(call) }));
    }
    setTimeout(() => done(replies), 1500);
  )JS");
  ASSERT_TRUE(replies.has_value()) << replies.error();
  // The negative id and the text id both get this same message; 90001 passes the id rule and is
  // refused for its numeric command instead.
  const std::string bad_id = "Call refused: its id is not a whole number from 0";
  EXPECT_EQ(*replies,
            (nlohmann::json{{{"id", -1}, {"ok", false}, {"error", bad_id}},
                            {{"id", "seven"}, {"ok", false}, {"error", bad_id}},
                            {{"id", 90001},
                             {"ok", false},
                             {"error", "Call refused: its command name is not a text"}}}));
}

TEST_F(Window, AGlobalShortcutPressReachesThePageAsAnEvent) {
  // The listener is attached before registering, so both the press and the release are recorded.
  ASSERT_TRUE(driver_->execute(R"JS(
    window.__pressed = [];
    window.__DREVANE__.listen('global-shortcut://event', (payload) => window.__pressed.push(payload));
  )JS"));
  EXPECT_EQ(invoke("plugin:global-shortcut|register", {{"shortcut", "CommandOrControl+Shift+E"}}),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  // Registered as CommandOrControl+Shift+E but queried as Ctrl+Shift+E, and still reported true:
  // the program treats both spellings as one shortcut.
  EXPECT_EQ(invoke("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+Shift+E"}}),
            (nlohmann::json{{"ok", true}, {"value", true}}));
  // Holds Control and Shift, presses e, then releases them in reverse through XTest.
  ASSERT_TRUE(press_keys({"Control_L", "Shift_L", "e"}));
  // wait_for returns the expression's value once it is truthy: here the array itself, as soon as
  // it holds both the press and the release.
  const auto pressed = driver_->wait_for("return window.__pressed.length > 1 && window.__pressed;");
  ASSERT_TRUE(pressed.has_value()) << pressed.error();
  // The payloads carry the shortcut as it was registered, not the Ctrl spelling used in the query.
  EXPECT_EQ(*pressed,
            (nlohmann::json{{{"shortcut", "CommandOrControl+Shift+E"}, {"state", "Pressed"}},
                            {{"shortcut", "CommandOrControl+Shift+E"}, {"state", "Released"}}}));
  // Unregistering everything leaves no grab behind for later tests in the shared program.
  EXPECT_EQ(invoke("plugin:global-shortcut|unregister_all", nlohmann::json::object()),
            (nlohmann::json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(invoke("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+Shift+E"}}),
            (nlohmann::json{{"ok", true}, {"value", false}}));
}

TEST_F(Window, AShortcutWithoutCtrlAltOrSuperIsNotGrabbed) {
  // None of these has Ctrl, Alt or Super; Shift+A shows that Shift alone does not count.
  for (const std::string shortcut : {"A", "Enter", "1", "Shift+A"}) {
    EXPECT_EQ(invoke("plugin:global-shortcut|register", {{"shortcut", shortcut}}),
              (nlohmann::json{{"ok", false},
                              {"error", "invalid shortcut " + shortcut +
                                            ": a global shortcut needs Ctrl, Alt or Super"}}))
        << shortcut;
  }
}

TEST_F(Window, AnotherOriginCannotInvokeAndThePageCannotLeave) {
  // The page's own scripts cannot reach the message handler: it lives in the bridge's world.
  EXPECT_EQ(driver_->execute("return typeof window.webkit?.messageHandlers?.drevane;"),
            nlohmann::json("undefined"));

  // A frame of another (opaque) origin inside the page has neither the bridge nor the handler,
  // and cannot reach the page's bridge.
  const auto frame = driver_->execute(R"JS(
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', 'allow-scripts');
    frame.srcdoc = '<p>another origin</p>';
    document.body.appendChild(frame);
    return frame;
  )JS");
  ASSERT_TRUE(frame.has_value()) << frame.error();
  // The frame's document is unreadable from the page once it is of another origin; waiting for
  // that also confirms the frame exists.
  ASSERT_TRUE(
      driver_->wait_for("return document.querySelector('iframe[sandbox]').contentDocument "
                        "=== null;"));
  // execute returned the iframe as an element reference, which is used here to enter the frame.
  ASSERT_TRUE(driver_->switch_to_frame(*frame).has_value());
  const auto inside = driver_->execute(R"JS(
    let parentBridge;
    try { parentBridge = typeof window.parent.__DREVANE__; } catch (error) { parentBridge = error.name; }
    return { origin: window.origin, bridge: typeof window.__DREVANE__,
             handler: typeof window.webkit?.messageHandlers?.drevane, parentBridge };
  )JS");
  ASSERT_TRUE(inside.has_value()) << inside.error();
  // "null" is how an opaque origin is serialised; reaching into the parent throws, and the name of
  // the thrown error is what gets recorded.
  EXPECT_EQ(*inside, (nlohmann::json{{"origin", "null"},
                                     {"bridge", "undefined"},
                                     {"handler", "undefined"},
                                     {"parentBridge", "SecurityError"}}));
  // Back to the top document before the navigation check; SetUp does the same again for the next
  // test.
  ASSERT_TRUE(driver_->switch_to_frame(nullptr).has_value());

  // Navigation away from the app's origin is refused; the page stays.
  ASSERT_TRUE(driver_->execute("window.location.href = 'https://example.org/'; return true;"));
  // Gives the navigation 500 ms to happen, if it were going to, before the URL is read.
  ASSERT_TRUE(driver_->execute_async("setTimeout(arguments[0], 500);"));
  const auto url = driver_->current_url();
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_TRUE(url->get<std::string>().starts_with("drevane://localhost/")) << *url;
  // The bridge still answers after the attempt, so the page was not replaced.
  EXPECT_EQ(invoke("plugin:app|version", nlohmann::json::object()),
            (nlohmann::json{{"ok", true}, {"value", "0.4.0"}}));
}

}  // namespace
